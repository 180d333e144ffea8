// AdNativePlugins as the scripts see it.
#include "bridges/AdNativePlugins.h"
#include "bridges/BridgesBinding.h"
#include "platform/lua/Binding.h"

namespace lua = platform::lua;

// Gives the scripts the analytics, store page and review calls of AdNativePlugins. Most wrappers
// only forward, but the methods that return a Task are started as coroutines on the component, so
// a script gets no result and does not wait.
void BindAdNativePlugins(lua::State& state) {
    // SetUID and SetUrlAndPackageId belong before LogEvent and OnUpLoadEvent, because the upload
    // address is built from those fields; until then uid is "00" and packageId is 1. LogEvent
    // needs no coroutine wrapper since it starts the upload itself.
    lua::Bind<AdNativePlugins>(state, "AdNativePlugins")
        .Method("SetUID", [](AdNativePlugins* a, std::string uid) { a->SetUID(uid); })
        .Method("SetUrlAndPackageId",
                [](AdNativePlugins* a, std::string url, int packageId) { a->SetUrlAndPackageId(url, packageId); })
        .Method("OpenMyAPPinMarket", &AdNativePlugins::OpenMyAPPinMarket)
        .Method("OpenOpinionView", &AdNativePlugins::OpenOpinionView)
        .Method("LogAdjustEvent", [](AdNativePlugins* a, float price, std::string iso,
                                     std::string eventName) { a->LogAdjustEvent(price, iso, eventName); })
        .Method("LogEventTradPlus", [](AdNativePlugins* a, std::string name) { a->LogEventTradPlus(name); })
        .Method("LogEventAdjust", [](AdNativePlugins* a, std::string name) { a->LogEventAdjust(name); })
        .Method("LogEvent",
                [](AdNativePlugins* a, std::string name, std::string param, int eId) { a->LogEvent(name, param, eId); })
        .Method("OnUpLoadEvent",
                [](AdNativePlugins* a, int eId, std::string param) { a->StartCoroutine(a->OnUpLoadEvent(eId, param)); })
        .Method("OpenReview", [](AdNativePlugins* a) { a->StartCoroutine(a->OpenReview()); })
        .Getter("gameObject",
                [](AdNativePlugins* a) { return a->gameObject() ? a->gameObject()->shared_from_this() : nullptr; });
}
