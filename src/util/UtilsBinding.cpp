// Utils as the scripts see it, and the big integer type its scaling operations take.
#include "util/UtilsBinding.h"

#include <stdexcept>
#include <utility>

#include "platform/lua/Binding.h"
#include "util/Utils.h"

namespace lua = platform::lua;
using platform::GameObjectPtr;

namespace {
// Registers the Utils operations and a BigInteger class with the Lua state, so that scripts can
// call them. Most entries forward straight to Utils, while the scaling ones unwrap a shared
// mpz_class and wrap the result in a new one. IsNull is registered raw and reads the Lua stack
// itself, because it must accept a value of any type.
struct UtilsTag {};

// Shared by the BigInteger factory and Parse, so both refuse malformed text with the same script
// error.
mpz_class ParseBig(const std::string& text) {
    auto v = platform::math::ParseDecimal(text);
    if (!v) throw lua::BindingError("not a decimal integer: '" + text + "'");
    return *v;
}

// True for nil, for a destroyed engine object and for anything that is not a host object.
int IsNull(lua_State* L) {
    // Also covers a call with no argument at all.
    if (lua_isnoneornil(L, 1)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua::ObjectHandle* h = lua::ToHandle(L, 1);
    // A value without a handle, such as a number or a string, counts as gone. The handle is tested
    // first because Expired is called through it.
    bool gone = !h || h->Expired();
    // A weakly held handle may be unexpired while its object is already destroyed, so the object's
    // own flag is read. Reaches supplies the GameObject pointer; for a class that does not lead to
    // GameObject, the answer from Expired stands.
    if (h && !gone && h->weakHeld) {
        void* out = nullptr;
        if (h->cls->Reaches(lua::Registry::Info<platform::GameObject>(), h->raw, &out))
            gone = static_cast<platform::GameObject*>(out)->destroyed();
    }
    lua_pushboolean(L, gone);
    return 1;
}
}  // namespace

void BindUtils(lua::State& state, std::function<void()> cleanMemory) {
    if (!cleanMemory) throw std::invalid_argument("BindUtils: Utils.CleanMemory needs the host's clean-up");
    lua::Bind<mpz_class>(state, "BigInteger")
        .Factory([](std::string text) { return std::make_shared<mpz_class>(ParseBig(text)); })
        .Factory([](lua_Integer n) { return std::make_shared<mpz_class>(std::to_string(n)); })
        .Static("Parse", [](std::string text) { return std::make_shared<mpz_class>(ParseBig(text)); })
        .Method("ToString", [](mpz_class* v) { return platform::math::ToDecimal(*v); });

    lua::Bind<UtilsTag>(state, "Utils")
        .Static("CreateInstance", [](GameObjectPtr prefab, GameObjectPtr parent,
                                     bool isActive) { return Utils::CreateInstance(prefab, parent, isActive); })
        .Static("CreateInstance", [](GameObjectPtr prefab) { return Utils::CreateInstance(prefab); })
        .Static("FileReadAllText", &Utils::FileReadAllText)
        .Static("FileWriteAllText", &Utils::FileWriteAllText)
        .Static("GetChildGameObject", &Utils::GetChildGameObject)
        .Static("CleanMemory", [cleanMemory = std::move(cleanMemory)] { cleanMemory(); })
        .Static("BigDividedNum",
                [](std::shared_ptr<mpz_class> a, double num) {
                    if (!a) throw lua::BindingError("BigDividedNum: big integer expected");
                    return std::make_shared<mpz_class>(Utils::BigDividedNum(*a, num));
                })
        .Static("BigMultiNum",
                [](std::shared_ptr<mpz_class> a, double num) {
                    if (!a) throw lua::BindingError("BigMultiNum: big integer expected");
                    return std::make_shared<mpz_class>(Utils::BigMultiNum(*a, num));
                })
        .StaticRaw("IsNull", IsNull);
}
