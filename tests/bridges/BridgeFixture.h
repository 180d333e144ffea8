// An engine with the scripted service doubles installed and a captured engine log.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/services/test/ScriptedServices.h"
#include "util/Log.h"

class BridgeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EngineLog::SetEcho(false);
        platform::EngineLog::SetSink([this](platform::LogLevel, std::string_view m) { log.emplace_back(m); });
        GM::Log::isLogDebug = true;
        doubles.Install();
    }
    void TearDown() override {
        GM::Log::isLogDebug = false;
        platform::services::ResetServices();
        platform::EngineLog::SetSink(nullptr);
        platform::EngineLog::SetEcho(true);
    }
    // Adds T to a fresh object and runs one frame, so that it has started.
    template <class T>
    std::shared_ptr<T> Start() {
        auto obj = platform::GameObject::Create(typeid(T).name());
        auto c = obj->AddComponent<T>();
        engine.Step(1.0 / 60);
        return c;
    }
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // The log lines from `first` on that are in `wanted`, in order.
    std::vector<std::string> LinesAmong(const std::vector<std::string>& wanted) const {
        std::vector<std::string> out;
        for (auto& l : log)
            if (std::find(wanted.begin(), wanted.end(), l) != wanted.end()) out.push_back(l);
        return out;
    }

    platform::Engine engine;
    platform::services::test::ScriptedServices doubles;
    std::vector<std::string> log;
};
