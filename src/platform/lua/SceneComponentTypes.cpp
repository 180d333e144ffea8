// Script bindings of Light, Animator, AnimationClip, ParticleSystem, SystemInfo, QualitySettings and
// RenderSettings. Colours travel as {r, g, b, a} tables.
#include "platform/lua/SceneComponentTypes.h"

#include "platform/engine/SceneComponents.h"
#include "platform/lua/Binding.h"

namespace platform::lua {
namespace {

// Registers native classes with a script state as named types whose members are small lambdas or
// member pointers. Components are created on a GameObject through AddTo, clips through a factory.
// SystemInfo and the two settings groups have no instances: empty tag types carry their names, and
// their members read or write static data that belongs to the process, not to one State. Setters
// that need a restricted value test it before storing, or forward to a native setter, and report a
// refusal as BindingError, which leaves a directly assigned field unchanged.
std::vector<float> ToTable(const Rgba& c) { return {c.r, c.g, c.b, c.a}; }
Rgba FromTable(const std::vector<float>& v) {
    // The size test must come before the indexing below, which has no bounds check of its own.
    // Three numbers get an opaque alpha, so {0.2, 0.4, 0.6} becomes (0.2, 0.4, 0.6, 1); an empty
    // or five-element table is refused.
    if (v.size() != 3 && v.size() != 4) throw BindingError("a colour is {r, g, b} or {r, g, b, a}");
    return {v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
}

// Shared body of the AddTo statics. The null test turns a missing GameObject into a script-level
// error instead of a null dereference, and the new component comes back as a shared pointer.
template <class C>
std::shared_ptr<C> AddTo(GameObjectPtr g) {
    if (!g) throw BindingError("AddTo: GameObject expected");
    return g->AddComponent<C>();
}

}  // namespace

// Each Bind chain below fills one named type in the given state; the lambdas capture nothing, so
// they hold no reference to that state.
void BindSceneComponentTypes(State& state) {
    Bind<Light>(state, "Light")
        .Static("AddTo", [](GameObjectPtr g) { return AddTo<Light>(g); })
        .Accessor(
            "enabled", [](Light* l) { return l->enabled; }, [](Light* l, bool v) { l->enabled = v; })
        .Accessor(
            "type", [](Light* l) { return static_cast<int>(l->type); },
            [](Light* l, int t) {
                // The cast accepts any int, so this range test is what keeps a value without a
                // meaning out of the field: 2 is stored, 3 throws.
                if (t < 0 || t > 2) throw BindingError("Light.type is 0 (spot), 1 (directional) or 2 (point)");
                l->type = static_cast<Light::Type>(t);
            })
        .Accessor(
            "color", [](Light* l) { return ToTable(l->color); },
            [](Light* l, std::vector<float> c) { l->color = FromTable(c); })
        .Property("intensity", &Light::intensity)
        .Property("range", &Light::range)
        .Property("spotAngle", &Light::spotAngle);

    Bind<AnimationClip>(state, "AnimationClip")
        .Factory([](std::string name, float length) {
            // Only the name and length come from the script; the frame rate and wrap mode keep the
            // defaults of AnimationClip until they are assigned.
            auto c = std::make_shared<AnimationClip>();
            c->name = std::move(name);
            c->length = length;
            return c;
        })
        .Property("name", &AnimationClip::name)
        .Property("length", &AnimationClip::length)
        .Property("frameRate", &AnimationClip::frameRate)
        .Accessor(
            "wrapMode", [](AnimationClip* c) { return static_cast<int>(c->wrapMode); },
            [](AnimationClip* c, int w) {
                // The accepted numbers are not contiguous, so they are tested one by one instead
                // of as a range: 4 passes, while 0, 3 and 5 throw before the cast.
                if (w != 1 && w != 2 && w != 4 && w != 8) throw BindingError("AnimationClip.wrapMode is 1, 2, 4 or 8");
                c->wrapMode = static_cast<AnimationClip::WrapMode>(w);
            });

    // Clips are passed as shared pointers, so the script and the animator can refer to the same
    // clip object. Playback state has getters only and changes through the native methods.
    Bind<Animator>(state, "Animator")
        .Static("AddTo", [](GameObjectPtr g) { return AddTo<Animator>(g); })
        .Accessor(
            "enabled", [](Animator* a) { return a->enabled; }, [](Animator* a, bool v) { a->enabled = v; })
        .Property("speed", &Animator::speed)
        .Method("AddClip", [](Animator* a, std::shared_ptr<AnimationClip> c) { a->AddClip(std::move(c)); })
        .Getter("clips", [](Animator* a) { return a->clips(); })
        .Method("Play", [](Animator* a, std::string s) { a->Play(s); })
        .Getter("currentState", [](Animator* a) { return a->currentState(); })
        .Getter("normalizedTime", [](Animator* a) { return a->normalizedTime(); })
        .Method("SetFloat", [](Animator* a, std::string n, float v) { a->SetFloat(n, v); })
        .Method("GetFloat", [](Animator* a, std::string n) { return a->GetFloat(n); })
        .Method("SetInteger", [](Animator* a, std::string n, int v) { a->SetInteger(n, v); })
        .Method("GetInteger", [](Animator* a, std::string n) { return a->GetInteger(n); })
        .Method("SetBool", [](Animator* a, std::string n, bool v) { a->SetBool(n, v); })
        .Method("GetBool", [](Animator* a, std::string n) { return a->GetBool(n); })
        .Method("SetTrigger", [](Animator* a, std::string n) { a->SetTrigger(n); })
        .Method("ResetTrigger", [](Animator* a, std::string n) { a->ResetTrigger(n); })
        .Method("IsTriggerSet", [](Animator* a, std::string n) { return a->IsTriggerSet(n); });

    Bind<ParticleSystem>(state, "ParticleSystem")
        .Static("AddTo", [](GameObjectPtr g) { return AddTo<ParticleSystem>(g); })
        .Property("duration", &ParticleSystem::duration)
        .Property("loop", &ParticleSystem::loop)
        .Property("emissionRate", &ParticleSystem::emissionRate)
        .Property("startLifetime", &ParticleSystem::startLifetime)
        .Property("maxParticles", &ParticleSystem::maxParticles)
        .Property("playOnAwake", &ParticleSystem::playOnAwake)
        .Method("Play", [](ParticleSystem* p) { p->Play(); })
        .Method("Pause", [](ParticleSystem* p) { p->Pause(); })
        .Method("Stop", [](ParticleSystem* p) { p->Stop(); })
        .Method("Clear", [](ParticleSystem* p) { p->Clear(); })
        .Method("Emit", [](ParticleSystem* p, int n) { p->Emit(n); })
        .Getter("isPlaying", [](ParticleSystem* p) { return p->isPlaying(); })
        .Getter("isPaused", [](ParticleSystem* p) { return p->isPaused(); })
        .Getter("isStopped", [](ParticleSystem* p) { return p->isStopped(); })
        .Getter("time", [](ParticleSystem* p) { return p->time(); })
        .Getter("particleCount", [](ParticleSystem* p) { return p->particleCount(); });

    // An empty local type gives Bind something to attach the name to; with static getters only,
    // scripts can read these values but not assign them.
    struct SystemInfoTag {};
    Bind<SystemInfoTag>(state, "SystemInfo")
        .StaticGetter("deviceModel", [] { return SystemInfo::deviceModel(); })
        .StaticGetter("deviceName", [] { return SystemInfo::deviceName(); })
        .StaticGetter("operatingSystem", [] { return SystemInfo::operatingSystem(); })
        .StaticGetter("processorCount", [] { return SystemInfo::processorCount(); })
        .StaticGetter("systemMemorySize", [] { return SystemInfo::systemMemorySize(); })
        .StaticGetter("deviceUniqueIdentifier", [] { return SystemInfo::deviceUniqueIdentifier(); });

    struct QualityTag {};
    Bind<QualityTag>(state, "QualitySettings")
        .StaticGetter("names", [] { return QualitySettings::names; })
        .Static("GetQualityLevel", [] { return QualitySettings::level; })
        .Static("SetQualityLevel",
                [](int l) {
                    try {
                        // The native setter decides which levels are valid. Its std::exception is
                        // rethrown as BindingError with the same message, so scripts see one kind
                        // of error from every setter here that refuses a value.
                        QualitySettings::SetQualityLevel(l);
                    } catch (const std::exception& e) {
                        throw BindingError(e.what());
                    }
                })
        .StaticAccessor(
            "vSyncCount", [] { return QualitySettings::vSyncCount; },
            [](int v) {
                // Checked here because the line below writes the field directly, with no native
                // setter to refuse a bad count.
                if (v < 0 || v > 4) throw BindingError("QualitySettings.vSyncCount is 0 to 4");
                QualitySettings::vSyncCount = v;
            })
        .StaticAccessor(
            "antiAliasing", [] { return QualitySettings::antiAliasing; },
            [](int v) {
                try {
                    // Validation is left to the native setter, with its exceptions translated as
                    // for SetQualityLevel.
                    QualitySettings::SetAntiAliasing(v);
                } catch (const std::exception& e) {
                    throw BindingError(e.what());
                }
            });

    struct RenderTag {};
    // Colours are converted before the assignment, so a table of the wrong size throws and leaves
    // the old colour in place. Assigning {0.5, 0.5, 0.5} to fogColor reads back as four numbers,
    // the last being 1.
    Bind<RenderTag>(state, "RenderSettings")
        .StaticAccessor(
            "ambientLight", [] { return ToTable(RenderSettings::ambientLight); },
            [](std::vector<float> c) { RenderSettings::ambientLight = FromTable(c); })
        .StaticAccessor(
            "fog", [] { return RenderSettings::fog; }, [](bool v) { RenderSettings::fog = v; })
        .StaticAccessor(
            "fogColor", [] { return ToTable(RenderSettings::fogColor); },
            [](std::vector<float> c) { RenderSettings::fogColor = FromTable(c); })
        .StaticAccessor(
            "fogDensity", [] { return RenderSettings::fogDensity; }, [](float v) { RenderSettings::fogDensity = v; });
}

}  // namespace platform::lua
