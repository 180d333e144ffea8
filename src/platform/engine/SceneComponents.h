// Lights, animators with their clips, and particle systems: scene components whose state scripts set
// and read back, advanced by the engine's frames where time matters (animator state time, particle
// emission). Nothing is drawn from them yet; the render seam draws sprites.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"

namespace platform {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

class Light : public Component {
public:
    enum class Type { Spot = 0, Directional = 1, Point = 2 };
    Type type = Type::Point;
    Rgba color;
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;
    std::shared_ptr<Component> Clone() const override { return std::make_shared<Light>(*this); }
};

class AnimationClip {
public:
    enum class WrapMode { Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };
    std::string name;
    float length = 1;  // seconds
    float frameRate = 30;
    WrapMode wrapMode = WrapMode::Once;
};

// A state machine reduced to what scripts drive: named states (one clip each), parameters, a speed.
class Animator : public Component {
public:
    float speed = 1;
    void AddClip(std::shared_ptr<AnimationClip> clip) {
        if (!clip || clip->name.empty()) throw std::invalid_argument("Animator: a clip needs a name");
        clips_[clip->name] = std::move(clip);
    }
    std::vector<std::shared_ptr<AnimationClip>> clips() const {
        std::vector<std::shared_ptr<AnimationClip>> out;
        for (auto& [n, c] : clips_) out.push_back(c);
        return out;
    }
    // Enters the state (a clip's name) at the start.
    void Play(const std::string& state) {
        if (!clips_.count(state)) throw std::invalid_argument("Animator: no state '" + state + "'");
        state_ = state;
        time_ = 0;
    }
    const std::string& currentState() const { return state_; }
    // Time in the current state as a fraction of its clip: past 1 for a looping clip means a later
    // cycle; a clip that plays once stops at 1.
    float normalizedTime() const {
        auto it = clips_.find(state_);
        if (it == clips_.end() || it->second->length <= 0) return 0;
        return time_ / it->second->length;
    }
    void SetFloat(const std::string& n, float v) { floats_[n] = v; }
    float GetFloat(const std::string& n) const { return Find(floats_, n, 0.0f); }
    void SetInteger(const std::string& n, int v) { ints_[n] = v; }
    int GetInteger(const std::string& n) const { return Find(ints_, n, 0); }
    void SetBool(const std::string& n, bool v) { bools_[n] = v; }
    bool GetBool(const std::string& n) const { return Find(bools_, n, false); }
    // Triggers stay set until a script (or the state machine) consumes them.
    void SetTrigger(const std::string& n) { triggers_[n] = true; }
    void ResetTrigger(const std::string& n) { triggers_.erase(n); }
    bool IsTriggerSet(const std::string& n) const { return triggers_.count(n) > 0; }

    void Update() override {
        auto it = clips_.find(state_);
        Engine* e = Engine::Current();
        if (it == clips_.end() || !e) return;
        time_ += static_cast<float>(e->deltaTime()) * speed;
        if (it->second->wrapMode == AnimationClip::WrapMode::Once ||
            it->second->wrapMode == AnimationClip::WrapMode::ClampForever)
            time_ = std::min(time_, it->second->length);
    }
    std::shared_ptr<Component> Clone() const override { return std::make_shared<Animator>(*this); }

private:
    template <class M, class V>
    static V Find(const M& m, const std::string& n, V fallback) {
        auto it = m.find(n);
        return it == m.end() ? fallback : it->second;
    }
    std::map<std::string, std::shared_ptr<AnimationClip>> clips_;
    std::map<std::string, float> floats_;
    std::map<std::string, int> ints_;
    std::map<std::string, bool> bools_, triggers_;
    std::string state_;
    float time_ = 0;
};

// Emission bookkeeping of a particle system: how many particles are alive, on the engine's clock.
class ParticleSystem : public Component {
public:
    float duration = 5;  // seconds of one cycle
    bool loop = true;
    float emissionRate = 10;  // particles per second
    float startLifetime = 1;  // seconds each particle lives
    int maxParticles = 1000;
    bool playOnAwake = true;

    void Awake() override {
        if (playOnAwake) Play();
    }
    // Starts a new cycle when stopped; resumes when paused.
    void Play() {
        if (!playing_) time_ = 0;
        playing_ = true;
        paused_ = false;
    }
    void Pause() {
        if (playing_) paused_ = true;
    }
    // Stops emitting; live particles are cleared.
    void Stop() {
        playing_ = paused_ = false;
        time_ = 0;
        births_.clear();
    }
    void Clear() { births_.clear(); }
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_; }
    float time() const { return static_cast<float>(time_); }
    int particleCount() const { return static_cast<int>(births_.size()); }
    // Emits `count` particles at once (bounded by maxParticles).
    void Emit(int count) {
        for (int i = 0; i < count && particleCount() < maxParticles; ++i) births_.push_back(clock_);
    }

    void Update() override {
        Engine* e = Engine::Current();
        if (!e) return;
        double dt = e->deltaTime();
        clock_ += dt;
        // A particle born exactly one lifetime ago is gone (the slack absorbs rounding of summed steps).
        births_.erase(std::remove_if(births_.begin(), births_.end(),
                                     [&](double b) { return clock_ - b >= startLifetime - 1e-6; }),
                      births_.end());
        if (!isPlaying()) return;
        double before = time_;
        time_ += dt;
        if (!loop && time_ >= duration - 1e-6) {
            time_ = duration;
            playing_ = false;
        } else if (loop && duration > 0) {
            while (time_ >= duration) time_ -= duration, before -= duration;
        }
        carry_ += emissionRate * (time_ - before) + 1e-6;
        int whole = static_cast<int>(carry_);
        carry_ -= whole;
        Emit(whole);
    }
    std::shared_ptr<Component> Clone() const override { return std::make_shared<ParticleSystem>(*this); }

private:
    bool playing_ = false, paused_ = false;
    double time_ = 0, clock_ = 0, carry_ = 0;
    std::vector<double> births_;
};

// Device and settings information, state that scripts read and set.
struct SystemInfo {
    static std::string deviceModel();
    static std::string deviceName();
    static std::string operatingSystem();
    static int processorCount();
    static int systemMemorySize();  // MiB
    static std::string deviceUniqueIdentifier();
};

struct QualitySettings {
    static inline std::vector<std::string> names{"Low", "Medium", "High"};
    static inline int level = 2;
    static inline int vSyncCount = 1;
    static inline int antiAliasing = 0;  // 0, 2, 4 or 8
    static void SetQualityLevel(int l) {
        if (l < 0 || l >= static_cast<int>(names.size()))
            throw std::out_of_range("QualitySettings: no quality level " + std::to_string(l));
        level = l;
    }
    static void SetAntiAliasing(int samples) {
        if (samples != 0 && samples != 2 && samples != 4 && samples != 8)
            throw std::invalid_argument("QualitySettings: antiAliasing is 0, 2, 4 or 8");
        antiAliasing = samples;
    }
};

struct RenderSettings {
    static inline Rgba ambientLight{0.2f, 0.2f, 0.2f, 1};
    static inline bool fog = false;
    static inline Rgba fogColor{0.5f, 0.5f, 0.5f, 1};
    static inline float fogDensity = 0.01f;
};

}  // namespace platform
