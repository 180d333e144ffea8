// The utilities: instances of templates, whole-text files, child lookup, memory clean-up, big numbers.
#include "util/Utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "util/Log.h"

using platform::GameObject;
using platform::GameObjectPtr;
namespace fs = std::filesystem;

namespace {

// Captures the engine log for the life of the object.
struct LogCapture {
    std::vector<std::pair<platform::LogLevel, std::string>> lines;
    // Opens no log switch, so a test has to turn on the channel it wants to see. The sink refers
    // to this object, which therefore must not move.
    LogCapture() {
        platform::EngineLog::SetEcho(false);
        platform::EngineLog::SetSink([this](platform::LogLevel l, std::string_view m) { lines.emplace_back(l, m); });
    }
    ~LogCapture() {
        platform::EngineLog::SetSink(nullptr);
        platform::EngineLog::SetEcho(true);
    }
};

TEST(UtilsCreateInstance, StripsEveryCloneMark) {
    platform::Engine engine;
    // Even plain "Tree" matters, since the engine's own cloning appends the mark.
    // "A(Clone)B(Clone)" must become "AB" and "(Clone)(Clone)" an empty name.
    for (std::string name : {"Tree", "Tree(Clone)", "A(Clone)B(Clone)", "(Clone)(Clone)"}) {
        auto prefab = GameObject::Create(name);
        std::string expected = name;
        for (auto p = expected.find("(Clone)"); p != std::string::npos; p = expected.find("(Clone)"))
            expected.erase(p, 7);
        EXPECT_EQ(Utils::CreateInstance(prefab)->name, expected) << name;
        // The form with parent and active flag is checked with no parent, so both forms must clean
        // the name.
        EXPECT_EQ(Utils::CreateInstance(prefab, nullptr, true)->name, expected) << name;
    }
}

TEST(UtilsCreateInstance, UnderParentTakesLocalPlacementAndActiveState) {
    platform::Engine engine;
    auto parent = GameObject::Create("parent");
    // A parent away from the origin tells local from world placement: the clone keeps local (1, 2,
    // 3) and so lands at world (11, 22, 3).
    parent->transform().localPosition = {10, 20, 0};
    auto prefab = GameObject::Create("Rock");
    prefab->transform().localPosition = {1, 2, 3};
    GameObject::Create("child")->transform().SetParent(&prefab->transform());

    // The template is active throughout, so the false round shows that the argument overrides the
    // copied state.
    for (bool active : {true, false}) {
        auto clone = Utils::CreateInstance(prefab, parent, active);
        EXPECT_EQ(clone->transform().parent(), &parent->transform());
        EXPECT_EQ(clone->transform().localPosition, glm::vec3(1, 2, 3));
        EXPECT_EQ(clone->activeSelf(), active);
        // The children are cloned along, and the name of a child is left without a clone mark too.
        ASSERT_EQ(clone->transform().childCount(), 1u);
        EXPECT_EQ(clone->transform().GetChild(0)->gameObject().name, "child");
    }
}

TEST(UtilsCreateInstance, WithoutParentKeepsTheTemplatesActiveState) {
    platform::Engine engine;
    auto prefab = GameObject::Create("Hidden");
    prefab->SetActive(false);
    auto clone = Utils::CreateInstance(prefab);
    EXPECT_FALSE(clone->activeSelf());
    EXPECT_EQ(clone->transform().parent(), nullptr);
}

TEST(UtilsCreateInstance, MissingTemplateIsAnError) {
    platform::Engine engine;
    EXPECT_THROW(Utils::CreateInstance(nullptr), std::invalid_argument);
    auto gone = GameObject::Create("gone");
    // The pointer itself is still valid here, so a plain null test would not catch this case.
    GameObject::DestroyImmediate(gone);
    EXPECT_THROW(Utils::CreateInstance(gone, nullptr, true), std::invalid_argument);
}

TEST(UtilsCreateInstance, ReportsOnlyClonesSlowerThanOneSecond) {
    platform::Engine engine;
    auto prefab = GameObject::Create("Slow");
    // The report goes through the debug channel, which writes at Info level.
    GM::Log::isLogDebug = true;
    LogCapture log;
    // The limit is strict: exactly 1000 ms stays silent and 1001 ms is reported.
    for (int elapsedMs : {1000, 1001}) {
        log.lines.clear();
        auto t0 = std::chrono::steady_clock::time_point{};
        int calls = 0;
        // The first reading gives the start time and later ones the end time, so the measured
        // duration is exactly elapsedMs without waiting.
        Utils::clock = [&] { return t0 + std::chrono::milliseconds(calls++ == 0 ? 0 : elapsedMs); };
        Utils::CreateInstance(prefab);
        if (elapsedMs > 1000) {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.lines[0].second, "加载时间：1001");
            EXPECT_EQ(log.lines[0].first, platform::LogLevel::Info);
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
    }
    // The hook refers to locals of this test and must not outlive them.
    Utils::clock = nullptr;
    GM::Log::isLogDebug = false;
}

TEST(UtilsFiles, ReadAllText) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "a.txt", "line1\nline2");
    // The three leading bytes are the UTF-8 byte order mark, which reading drops. The last escape
    // ends before "text" because t is no hex digit.
    testsupport::WriteFile(dir / "bom.txt", "\xEF\xBB\xBFtext");
    testsupport::WriteFile(dir / "empty.txt", "");
    struct Case {
        std::string path;
        // An empty file gives an empty string, while a file that cannot be read gives no value, so
        // callers can tell the two apart.
        std::optional<std::string> expected;
    } cases[] = {
        {(dir / "a.txt").string(), "line1\nline2"},
        {(dir / "bom.txt").string(), "text"},
        {(dir / "empty.txt").string(), ""},
        {(dir / "missing.txt").string(), std::nullopt},
        {dir.str(), std::nullopt},  // a folder is no file
        {"", std::nullopt},
    };
    for (auto& c : cases) EXPECT_EQ(Utils::FileReadAllText(c.path), c.expected) << c.path;
}

TEST(UtilsFiles, WriteAllTextCreatesFoldersAndReplacesContent) {
    testsupport::TempDir dir;
    // Neither x nor y exists yet, so the first write has to create both levels.
    auto target = dir / "x" / "y" / "out.txt";
    Utils::FileWriteAllText(target.string(), "first version, longer");
    EXPECT_EQ(testsupport::ReadFile(target), "first version, longer");
    // Shorter than the first text, so any leftover tail of the old content would show.
    Utils::FileWriteAllText(target.string(), "second");
    EXPECT_EQ(testsupport::ReadFile(target), "second");
    Utils::FileWriteAllText(target.string(), "");
    EXPECT_EQ(testsupport::ReadFile(target), "");
    // Nothing but the target is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
}

TEST(UtilsFiles, WriteAllTextFailures) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "file", "keep");
    // The folder cannot be created where a file is.
    EXPECT_THROW(Utils::FileWriteAllText((dir / "file" / "sub" / "out.txt").string(), "x"), std::runtime_error);
    // The target is a folder: nothing is written and no temporary file stays behind.
    fs::create_directory(dir / "folder");
    EXPECT_THROW(Utils::FileWriteAllText((dir / "folder").string(), "x"), std::runtime_error);
    // Just "file" and "folder" remain, so the failed write cleaned up after itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
    EXPECT_EQ(testsupport::ReadFile(dir / "file"), "keep");
}

TEST(UtilsGetChildGameObject, DepthFirstIncludingInactive) {
    platform::Engine engine;
    // The tree is root with a and b, a holding one target, and b holding a second target and
    // hidden. Creation order sets the sibling order.
    auto root = GameObject::Create("root");
    auto make = [](const std::string& name, const GameObjectPtr& parent) {
        auto o = GameObject::Create(name);
        o->transform().SetParent(&parent->transform());
        return o;
    };
    auto a = make("a", root);
    auto target1 = make("target", a);  // deep in the first branch
    auto b = make("b", root);
    // Inactive before the search, so whatever is found below b shows that the walk enters inactive
    // branches.
    b->SetActive(false);
    auto target2 = make("target", b);
    auto hidden = make("hidden", b);

    // The starting object is tested itself before its children.
    EXPECT_EQ(Utils::GetChildGameObject(root, "root"), root);
    // The whole branch of a is walked before b, so its target wins. Starting at b finds the other
    // one.
    EXPECT_EQ(Utils::GetChildGameObject(root, "target"), target1);
    EXPECT_EQ(Utils::GetChildGameObject(b, "target"), target2);
    EXPECT_EQ(Utils::GetChildGameObject(root, "hidden"), hidden);
    EXPECT_EQ(Utils::GetChildGameObject(root, "nope"), nullptr);
    EXPECT_EQ(Utils::GetChildGameObject(a, "b"), nullptr);  // siblings are not searched
    EXPECT_THROW(Utils::GetChildGameObject(nullptr, "x"), std::invalid_argument);
}

// The smallest possible component, needed to check a component reference next to an object
// reference.
struct Marker : platform::Component {};

TEST(UtilsIsNull, AbsentOrDestroyed) {
    platform::Engine engine;
    EXPECT_TRUE(Utils::IsNull(nullptr));
    EXPECT_TRUE(Utils::IsNull(GameObjectPtr{}));
    auto obj = GameObject::Create("o");
    auto comp = obj->AddComponent<Marker>();
    EXPECT_FALSE(Utils::IsNull(obj));
    EXPECT_FALSE(Utils::IsNull(comp));
    GameObject::Destroy(obj);  // at the end of the frame
    // Destroy only marks the object for the end of the frame, so until the engine steps it still
    // counts as present.
    EXPECT_FALSE(Utils::IsNull(obj));
    engine.Step(0.01);
    // The test still holds obj, so the pointer is not null. The destroyed state decides, and the
    // component goes with its object.
    EXPECT_TRUE(Utils::IsNull(obj));
    EXPECT_TRUE(Utils::IsNull(comp));
    platform::GameObjectRef weak = obj;
    obj.reset();
    // The answer stays the same when the test no longer holds the object.
    EXPECT_TRUE(Utils::IsNull(weak));
}

TEST(UtilsBigNumbers, ScalingTable) {
    struct Case {
        const char* a;
        double num;
        // Null means the division must throw. Results are rounded to the nearest whole number:
        // 1000 / 1.5 = 666.67 gives 667, 9 / 2 = 4.5 goes up to 5, and 1000 / 3 gives 333.
        const char* divided;
        const char* multiplied;
    } cases[] = {
        {"1000", 1.5, "667", "1500"}, {"9", 2, "5", "18"},    {"1000", 3, "333", "3000"},
        {"0", 2, "0", "0"},           {"0", 0, nullptr, "0"},  // 0/0 has no result
        {"1", 1, "1", "1"},           {"7", 0, nullptr, "0"},  // dividing by zero leaves the double range
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " and " + std::to_string(c.num));
        mpz_class a(c.a);
        if (c.divided)
            EXPECT_EQ(Utils::BigDividedNum(a, c.num).get_str(), c.divided);
        else
            EXPECT_ANY_THROW(Utils::BigDividedNum(a, c.num));
        EXPECT_EQ(Utils::BigMultiNum(a, c.num).get_str(), c.multiplied);
    }
}

TEST(UtilsBigNumbers, ResultsStayWithinDoublePrecision) {
    // A value far past 2^53 and a value past the double range keep at least 12 correct digits (the
    // error of the logarithm grows with its size: about 1e-13 relative near the top of the range).
    mpz_class big("98765432109876543210987654321098765432109876543210");
    mpz_class expected = big * 2;
    mpz_class got = Utils::BigMultiNum(big, 2.0);
    mpz_class diff = abs(got - expected);
    // A relative error below 1e-12, written with integers only: the difference times 10^12 must
    // stay under the expected value, so the check adds no rounding of its own.
    EXPECT_LT(diff * mpz_class("1000000000000"), expected);

    mpz_class huge;
    // 10^400 is far past the largest double, about 1.8e308, so the operand cannot simply be
    // converted to one.
    mpz_ui_pow_ui(huge.get_mpz_t(), 10, 400);
    // Only the result has to fit: 5e399 does not and throws, while 10^400 / 1e100 = 1e300 does.
    EXPECT_THROW(Utils::BigDividedNum(huge, 2), std::overflow_error);  // result past the double range
    mpz_class backIn = Utils::BigDividedNum(huge, 1e100);              // 1e300 fits again
    mpz_class e300;
    mpz_ui_pow_ui(e300.get_mpz_t(), 10, 300);
    EXPECT_LT(abs(backIn - e300) * mpz_class("1000000000000"), e300);
}

TEST(UtilsBigNumbers, NegativeOperandsFail) {
    // A negative number has no real logarithm, so either operand below zero is refused, for
    // division and multiplication alike.
    EXPECT_THROW(Utils::BigDividedNum(mpz_class(-5), 2), std::domain_error);
    EXPECT_THROW(Utils::BigMultiNum(mpz_class(-5), 2), std::domain_error);
    EXPECT_THROW(Utils::BigDividedNum(mpz_class(5), -2), std::domain_error);
    EXPECT_THROW(Utils::BigMultiNum(mpz_class(5), -2), std::domain_error);
}

}  // namespace
