// The frame's input state and the input-script reader.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/InputScript.h"
#include "TestSupport.h"

using namespace platform;

namespace {
// Feeds hand-made events to an Input, and small scripts to InputScript, then checks the state that
// comes out. The Input tests repeat one cycle: BeginFrame drops the last frame's edges, Apply
// folds events in, and the expectations read the result, so the order of these calls matters. The
// script tests parse text into events grouped by frame, or expect an error that names the place
// and the reason. The last test joins both halves: Engine::Step puts scripted and queued events
// into the engine's own Input.
InputEvent Finger(InputEventType t, int id, float x, float y) { return InputEvent{t, id, {x, y}}; }
InputEvent Key(InputEventType t, std::string name, bool repeat = false) {
    InputEvent e{t};
    e.text = std::move(name);
    e.repeat = repeat;
    return e;
}
}  // namespace

TEST(Input, FingerZeroDrivesMouseButtonZeroAndPositionsAreFlippedToScreenSpace) {
    Input in;
    in.BeginFrame();
    // The last argument is the height that y is flipped against: 200 - 30 = 170, while x stays
    // 100.
    in.Apply(Finger(InputEventType::FingerDown, 0, 100, 30), 200);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(in.touches[0].position, glm::vec2(100, 170));
    EXPECT_TRUE(in.mouseDown && in.mouseHeld && !in.mouseUp);
    EXPECT_EQ(in.mousePosition, glm::vec2(100, 170));

    in.BeginFrame();
    in.Apply(Finger(InputEventType::FingerDown, 1, 50, 50), 200);  // a second finger: not the mouse
    in.Apply(Finger(InputEventType::FingerMove, 0, 110, 30), 200);
    EXPECT_FALSE(in.mouseDown);
    EXPECT_TRUE(in.mouseHeld);
    EXPECT_EQ(in.mousePosition, glm::vec2(110, 170));
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Moved);
    // Measured from the previous frame's position: 110 - 100 = 10 in x, and y is 170 both times.
    EXPECT_EQ(in.touches[0].deltaPosition, glm::vec2(10, 0));
    EXPECT_EQ(in.touches[1].phase, TouchPhase::Began);

    in.BeginFrame();
    in.Apply(Finger(InputEventType::FingerUp, 0, 110, 30), 200);
    EXPECT_TRUE(in.mouseUp);
    EXPECT_FALSE(in.mouseHeld);
    ASSERT_EQ(in.touchCount(), 2);  // a lifted finger counts in the frame it lifts
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Ended);
    // Finger 1 had no event in this frame, so its phase moves on from Began without an Apply.
    EXPECT_EQ(in.touches[1].phase, TouchPhase::Stationary);

    // The finger that ended is dropped here, not when it lifts. Finger 1 then moves to index 0, so
    // an index into touches is not a finger number.
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches[0].fingerId, 1);
    EXPECT_FALSE(in.mouseUp);
}

TEST(Input, KeysWheelAndTextAreFrameEdgesOverHeldState) {
    Input in;
    in.BeginFrame();
    in.Apply(Key(InputEventType::KeyDown, "Left Ctrl"), 10);
    in.Apply(Key(InputEventType::KeyDown, "S"), 10);
    in.Apply(Key(InputEventType::KeyDown, "S", true), 10);
    InputEvent wheel{InputEventType::Wheel};
    wheel.wheel = {0, 1};
    in.Apply(wheel, 10);
    // Wheel steps within one frame add up, 1 + 1 = 2, and text pieces are joined in the order they
    // arrive.
    in.Apply(wheel, 10);
    InputEvent text{InputEventType::Text};
    text.text = "fö";
    in.Apply(text, 10);
    text.text = "ssil";
    in.Apply(text, 10);
    EXPECT_TRUE(in.GetKeyDown("S") && in.GetKey("S") && in.GetKey("Left Ctrl"));
    // The repeat is recorded as an event of its own, so two presses and one repeat give three
    // entries.
    EXPECT_EQ(in.keyEvents.size(), 3u);
    EXPECT_TRUE(in.keyEvents[2].repeat);
    EXPECT_FLOAT_EQ(in.wheel, 2.0f);
    EXPECT_EQ(in.text, "fössil");

    in.BeginFrame();
    in.Apply(Key(InputEventType::KeyDown, "S", true), 10);  // a repeat is not a new press
    in.Apply(Key(InputEventType::KeyUp, "Left Ctrl"), 10);
    EXPECT_FALSE(in.GetKeyDown("S"));
    EXPECT_TRUE(in.GetKey("S"));
    EXPECT_TRUE(in.GetKeyUp("Left Ctrl"));
    EXPECT_FALSE(in.GetKey("Left Ctrl"));
    EXPECT_EQ(in.wheel, 0.0f);
    EXPECT_TRUE(in.text.empty());
}

TEST(Input, TheCompositionLastsUntilItChangesAndTheChangeIsAFrameEdge) {
    Input in;
    in.BeginFrame();
    InputEvent edit{InputEventType::Editing};
    edit.text = "hua";
    edit.editCursor = 2;
    in.Apply(edit, 10);
    EXPECT_TRUE(in.compositionChanged);
    EXPECT_EQ(in.composition, "hua");
    EXPECT_EQ(in.compositionCursor, 2);
    in.BeginFrame();
    EXPECT_FALSE(in.compositionChanged);
    EXPECT_EQ(in.composition, "hua");  // still composing
    // An empty text ends the composition, and that counts as a change too.
    edit.text = "";
    edit.editCursor = 0;
    in.Apply(edit, 10);
    EXPECT_TRUE(in.compositionChanged);
    EXPECT_EQ(in.composition, "");
}

TEST(InputScript, ReadsEveryKindOfLineIntoItsFrame) {
    auto s = InputScript::Parse(
        "# a session\n"
        "1 down 0 10 20\n"
        "  2 move 0 12.5 20   # dragging\n"
        "2 down 1 30 40\n"
        "3 up 1 30 40\n"
        "3 up 0 12.5 20\n"
        "4 keydown left ctrl\n"
        "4 keydown s\n"
        "5 keyup Left Ctrl\r\n"
        "6 wheel 0 -1\n"
        "7 text Hello # not a comment, world\n"
        "\n"
        "9 keydown #\n"
        "10 editing 化石 # composing\n"
        "11 editing\n",
        "session.txt");
    // The comment line and the blank line yield no event; frames 2, 3 and 4 hold two each and
    // seven others hold one: 6 + 7 = 13.
    EXPECT_EQ(s.eventCount(), 13u);
    EXPECT_EQ(s.lastFrame(), 11);
    ASSERT_EQ(s.EventsAt(2).size(), 2u);
    EXPECT_EQ(s.EventsAt(2)[0].type, InputEventType::FingerMove);
    EXPECT_EQ(s.EventsAt(2)[0].position, glm::vec2(12.5f, 20));
    EXPECT_EQ(s.EventsAt(2)[1].id, 1);
    EXPECT_EQ(s.EventsAt(3)[1].type, InputEventType::FingerUp);
    ASSERT_EQ(s.EventsAt(4).size(), 2u);
    EXPECT_EQ(s.EventsAt(4)[0].text, "Left Ctrl");  // SDL's own spelling
    EXPECT_EQ(s.EventsAt(4)[1].text, "S");
    // This line ends in \r\n; the carriage return must not stick to the key name, which would then
    // match no key.
    EXPECT_EQ(s.EventsAt(5)[0].type, InputEventType::KeyUp);
    EXPECT_EQ(s.EventsAt(6)[0].wheel, glm::vec2(0, -1));
    EXPECT_EQ(s.EventsAt(7)[0].text, "Hello # not a comment, world");
    // A frame that no line mentions gives an empty list, not an error.
    EXPECT_TRUE(s.EventsAt(8).empty());
    // Here # is the key itself, although after a finger's position it starts a comment.
    EXPECT_EQ(s.EventsAt(9)[0].text, "#");
    // A composition: the rest of the line, the cursor at its end (in characters); nothing ends it.
    EXPECT_EQ(s.EventsAt(10)[0].type, InputEventType::Editing);
    EXPECT_EQ(s.EventsAt(10)[0].text, "化石 # composing");
    // Counted in characters, not UTF-8 bytes: 2 + 1 + 1 + 1 + 9 = 14, where bytes would give 18.
    EXPECT_EQ(s.EventsAt(10)[0].editCursor, 14);
    EXPECT_EQ(s.EventsAt(11)[0].text, "");
    EXPECT_EQ(s.EventsAt(11)[0].editCursor, 0);
}

TEST(InputScript, BadLinesNameTheFileTheLineAndTheReason) {
    struct Case {
        std::string text;
        int line;
        std::string reason;
    };
    const Case cases[] = {
        {"0 down 0 1 1", 1, "frames count from 1"},
        {"x down 0 1 1", 1, "frame number expected"},
        {"-3 down 0 1 1", 1, "frame number expected"},
        {"1 tap 0 1 1", 1, "unknown event \"tap\""},
        {"1", 1, "event expected"},
        {"1 down 0 1", 1, "needs a finger and a position"},
        {"1 down 0 1 2 3", 1, "unexpected \"3\""},
        {"1 down zero 1 2", 1, "finger number expected"},
        {"1 down 99 1 2", 1, "finger number must be 0 to 31"},
        {"1 down 0 1,5 2", 1, "X must be a number"},
        {"1 down 0 1 nan", 1, "Y must be a number"},
        {"1 move 0 1 2", 1, "finger 0 is not down"},
        {"1 down 0 1 2\n2 down 0 1 2", 2, "finger 0 is already down"},
        {"1 down 0 1 2\n2 up 0 1 2\n3 up 0 1 2", 3, "finger 0 is not down"},
        {"# c\n5 wheel 0 1\n4 wheel 0 1", 3, "frame 4 comes after frame 5"},
        {"1 keydown Hyperspace", 1, "unknown key name \"Hyperspace\""},
        {"1 keyup", 1, "needs a key name"},
        {"1 wheel 1", 1, "wheel needs two steps"},
        {"1 text", 1, "text needs the typed text"},
        {"1 text \xff\xfe", 1, "not UTF-8"},
        {"size 1080", 1, "size needs a width and a height"},
        {"size 0 1920", 1, "W must be a whole number from 1 to 16384"},
        {"size 1080 1e4", 1, "H must be a whole number"},
        {"size 1080 1920 2", 1, "unexpected \"2\" after the size"},
        {"size 10 10\nsize 10 10", 2, "the size line comes once, before the first event"},
        {"1 down 0 1 2\nsize 10 10", 2, "the size line comes once, before the first event"},
        {"1 resize 1920", 1, "resize needs a width and a height"},
        {"1 resize 0 1080", 1, "W must be a whole number from 1 to 16384"},
        {"1 resize 1920 1080 7", 1, "unexpected \"7\" after the size"},
        {"1 down 0 1 2\n2 resize 1920 1080", 2, "resize while a finger is down"},
    };
    for (const auto& c : cases) {
        try {
            InputScript::Parse(c.text, "qa/run.txt");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const InputScriptError& e) {
            const std::string want = "qa/run.txt:" + std::to_string(c.line) + ": ";
            EXPECT_EQ(std::string(e.what()).rfind(want, 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(InputScript, AMissingFileIsAnErrorNamingIt) {
    testsupport::TempDir dir;
    const std::string path = (dir / "absent.txt").string();
    try {
        InputScript::Load(path);
        FAIL();
    } catch (const InputScriptError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

TEST(InputScript, EngineAppliesEventsAtTheStartOfTheirFrame) {
    Engine engine;
    engine.screenHeight = 100;
    engine.SetInputScript(std::make_shared<InputScript>(InputScript::Parse("2 down 0 5 10\n3 up 0 5 10\n", "s")));
    // The first Step is frame 1, for which the script has no events.
    engine.Step(0.01);
    EXPECT_FALSE(engine.input().mouseHeld);
    engine.Step(0.01);
    EXPECT_TRUE(engine.input().mouseDown);
    // Flipped against the engine's screenHeight: 100 - 10 = 90.
    EXPECT_EQ(engine.input().mousePosition, glm::vec2(5, 90));
    // Queued between steps, the key waits for the next Step and lands in the same frame as the
    // script's finger up.
    engine.QueueInput(Key(InputEventType::KeyDown, "Tab"));
    engine.Step(0.01);
    EXPECT_TRUE(engine.input().mouseUp);
    EXPECT_TRUE(engine.input().GetKeyDown("Tab"));
    // Frame 4 brings no events: the mouse edge is gone, but Tab stays held because no key up has
    // come.
    engine.Step(0.01);
    EXPECT_FALSE(engine.input().mouseUp);
    EXPECT_TRUE(engine.input().GetKey("Tab"));
}

TEST(InputScript, ASizedScriptIsScaledToTheWindowByOneFactorAndCentred) {
    const auto s =
        InputScript::Parse("# portrait\nsize 1080 1920 # the phone\n1 down 0 540 960\n2 up 0 1080 1920\n", "s");
    ASSERT_TRUE(s.size());
    EXPECT_EQ(*s.size(), glm::ivec2(1080, 1920));
    struct Case {
        int w, h;
        glm::vec2 centre, corner;  // where (540, 960) and (1080, 1920) land
    };
    const Case cases[] = {
        {1080, 1920, {540, 960}, {1080, 1920}},
        {540, 960, {270, 480}, {540, 960}},
        // Landscape: 0.375 a pixel, the 405 pixels wide picture centred from x 437.
        {1280, 720, {437 + 202.5f, 360}, {437 + 405, 720}},
        // Wider than tall but taller than the aspect: bars above and below.
        {600, 1600, {300, 266 + 533.3333f}, {600, 266 + 1066.6667f}},
    };
    for (const Case& c : cases) {
        const InputEvent centre = s.ToWindow(s.EventsAt(1)[0], c.w, c.h);
        const InputEvent corner = s.ToWindow(s.EventsAt(2)[0], c.w, c.h);
        EXPECT_NEAR(centre.position.x, c.centre.x, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(centre.position.y, c.centre.y, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(corner.position.x, c.corner.x, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(corner.position.y, c.corner.y, 0.01) << c.w << "x" << c.h;
    }
    // Without a size line the positions are the window's own.
    const auto plain = InputScript::Parse("1 down 0 540 960\n", "p");
    EXPECT_EQ(plain.ToWindow(plain.EventsAt(1)[0], 1280, 720).position, glm::vec2(540, 960));
}

TEST(InputScript, TheEngineScalesASizedScriptToItsScreen) {
    Engine engine;
    engine.screenWidth = 540;
    engine.screenHeight = 960;
    engine.SetInputScript(std::make_shared<InputScript>(InputScript::Parse("size 1080 1920\n1 down 0 100 200\n", "s")));
    engine.Step(0.01);
    EXPECT_TRUE(engine.input().mouseDown);
    EXPECT_EQ(engine.input().mousePosition, glm::vec2(50, 960 - 100));
}

// A resize in a sized script: the window gets the size in the script's pixels (scaled as its
// positions are), the screen listeners hear of it before the frame goes on, and the positions after
// it are pixels of the new size.
TEST(InputScript, AScriptedResizeResizesTheScreenAndTheScriptsSpace) {
    Engine engine;
    engine.screenWidth = 540;
    engine.screenHeight = 960;
    std::vector<glm::ivec2> heard;
    engine.AddScreenListener([&] { heard.emplace_back(engine.screenWidth, engine.screenHeight); });
    engine.SetInputScript(std::make_shared<InputScript>(InputScript::Parse(
        "size 1080 1920\n1 down 0 100 200\n2 up 0 100 200\n3 resize 1920 1080\n3 down 0 1920 1080\n", "s")));
    engine.Step(0.01);
    EXPECT_EQ(engine.input().mousePosition, glm::vec2(50, 960 - 100));
    engine.Step(0.01);
    engine.Step(0.01);
    EXPECT_EQ(engine.screenWidth, 960);
    EXPECT_EQ(engine.screenHeight, 540);
    EXPECT_EQ(engine.input().mousePosition, glm::vec2(960, 0)) << "the new space's corner";
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), glm::ivec2(960, 540));
}
