// ADCOM_Base and ADCOMTradplus as the scripts see them.
#include "bridges/ADCOM_Base.h"
#include "bridges/BridgesBinding.h"
#include "platform/lua/Binding.h"

namespace lua = platform::lua;

// Gives the scripts the rewarded-ad bridges. Calls go straight to the C++ object, with the string
// arguments taken by value, while messages come back through the one listener that
// AddEventListener stores. The show and mark methods are virtual, so a call through the base
// binding still reaches the derived bridge.
void BindADCOM(lua::State& state) {
    lua::Bind<ADCOM_Base>(state, "ADCOM_Base")
        .Method("AddEventListener",
                [](ADCOM_Base* b, std::function<void(std::string)> callback) {
                    // An empty script callback must stay empty: Send tests the stored function,
                    // and a lambda around nothing would pass that test and throw when called.
                    b->AddEventListener(callback ? ADEventCallback0([callback](const std::string& m) { callback(m); })
                                                 : ADEventCallback0());
                })
        .Method("MarkAdScene", [](ADCOM_Base* b, std::string sceneId) { b->MarkAdScene(sceneId); })
        .Method("ShowRewardAd", [](ADCOM_Base* b, std::string sceneId) { b->ShowRewardAd(sceneId); })
        .Property("isAdAvailability", &ADCOM_Base::isAdAvailability)
        .Getter("gameObject",
                [](ADCOM_Base* b) { return b->gameObject() ? b->gameObject()->shared_from_this() : nullptr; });
    lua::Bind<ADCOMTradplus>(state, "ADCOMTradplus")
        .Base<ADCOM_Base>()
        .Method("MarkAdScene", [](ADCOMTradplus* b, std::string sceneId) { b->MarkAdScene(sceneId); })
        .Method("ShowRewardAd", [](ADCOMTradplus* b, std::string sceneId) { b->ShowRewardAd(sceneId); });
}
