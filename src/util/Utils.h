// Utilities the scripts call: cloning scene objects, plain file access and scaling of big integers.
// (Utils.CleanMemory needs the assets and the Lua environment, which sit above this layer: the host
// does it, host/CleanMemory.h.)
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/math/BigInteger.h"

class Utils {
public:
    Utils() = delete;

    // Clones `prefab` under `parent` (local placement kept), strips "(Clone)", sets the active state.
    static platform::GameObjectPtr CreateInstance(const platform::GameObjectPtr& prefab,
                                                  const platform::GameObjectPtr& parent, bool isActive);
    // Clones `prefab` at the scene root, strips "(Clone)"; the active state is the template's.
    static platform::GameObjectPtr CreateInstance(const platform::GameObjectPtr& prefab);

    // The whole text of the file, or nothing when there is no such file.
    static std::optional<std::string> FileReadAllText(const std::string& path);
    // Creates the directory when missing, then replaces the file's text (temp file, then rename).
    static void FileWriteAllText(const std::string& path, const std::string& data);

    // `fromGameObject` or its first descendant named `withName`, depth first, inactive ones included.
    static platform::GameObjectPtr GetChildGameObject(const platform::GameObjectPtr& fromGameObject,
                                                      const std::string& withName);

    static bool IsNull(std::nullptr_t) { return true; }
    static bool IsNull(const platform::GameObjectRef& obj) { return platform::IsNull(obj); }
    static bool IsNull(const std::weak_ptr<platform::Component>& obj) {
        auto c = obj.lock();
        return !c || c->destroyed();
    }

    // bigA / num and bigA * num rounded half up, computed through natural logarithms in double
    // precision (exact to about 15 significant digits).
    static platform::math::BigInteger BigDividedNum(const platform::math::BigInteger& bigA, double num);
    static platform::math::BigInteger BigMultiNum(const platform::math::BigInteger& bigA, double num);

    // Clock of the slow-clone report; replaceable so the threshold can be checked without waiting.
    static inline std::function<std::chrono::steady_clock::time_point()> clock;
};
