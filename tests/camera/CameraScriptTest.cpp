// Scripts reach the camera manager, the cameras, input, colliders and sprites through Host.
#include "../host/HostFixture.h"
#include "platform/engine/Renderers.h"

namespace {
// Main leaves its results in Lua globals (no `local`), which is how the test can read them by name
// afterwards. MainUpdate overwrites its three globals on each run, so those show only the latest
// frame.
const char* kCameraMain = R"(
function GetContainer() end
function Main()
  local cm = Host.CameraManager.instance
  width = cm.FullWidth2SceneWidth
  local cam = cm.MainCamera
  ortho = cam.orthographicSize
  tag = cam.gameObject.tag
  listener = cam.transform:GetChild(0).gameObject.name
  uiOnly = cm.UICamera.cullingMask == Host.LayerMask.GetMask("UI")
  markers = tostring(cm.leftObj) .. "," .. tostring(cm.rightObj)

  zone = Host.GameObject("zone")
  zone.layer = Host.LayerMask.NameToLayer("BaseItemCollider")
  local box = zone:AddComponent("BoxCollider")
  box.size = Host.Vector3(1, 1, 0.2)
  cm:AddClickComp(zone, "first", function() taps = (taps or 0) + 1 end)
  param = zone:GetComponent("ClickComp").param

  local ray = cam:ScreenPointToRay(Host.Vector3(540, 960, 0))
  local hit = Host.RaycastHit()
  hitOk = Host.CameraManager.HitTest(ray, hit, 1000, Host.LayerMask.GetMask("BaseItemCollider"))
  hitName = hit.gameObject.name
  hitDistance = hit.distance
  local groundOk, groundHit = Host.CameraManager.HitTest(ray, 1000, Host.LayerMask.GetMask("GroundCollider"))
  ground = tostring(groundOk) .. "," .. tostring(groundHit ~= nil)

  cm:HideLayer("NoSuchLayer")
  mask = cam.cullingMask
  inScreen = tostring(cm:IsInScreen(Host.Vector3(0, 100, 0))) .. "," .. tostring(cm:IsInScreen(Host.Vector3(-5, 0, 0)))
  cm.leftObj = zone
  leftName = cm.leftObj.name
  cm.EventSystem = zone
  eventSystem = cm.EventSystem.name
  cm.isStopClick = true
  cm.isStopClick = false

  local sr = zone:AddComponent("SpriteRenderer")
  sr.color = Host.Color(1, 0.5, 0, 1)
  sr.size = Host.Vector2(2, 3)
  sr.sortingOrder = 4
  local block = Host.MaterialPropertyBlock()
  block:SetColor("_Color", Host.Color(0, 1, 0, 1))
  sr:SetPropertyBlock(block)
  sprite = string.format("%.1f,%.1f,%d,%s", sr.color.g, sr.size.y, sr.sortingOrder, tostring(sr:HasPropertyBlock()))

  local evt = Host.CameraManager.CameraEvent()
  evt.point = Host.Vector2(3, 4)
  cm:OnCameraPan(evt)
  panned = cm.deltaX
  screen = Host.Screen.width .. "x" .. Host.Screen.height
  local q = Host.Quaternion.Euler(0, 0, 90)
  turned = string.format("%.2f", q:MultiplyVector(Host.Vector3(1, 0, 0)).y)
  local r = Host.Rect(1, 2, 3, 4)
  rect = r.xMax .. "," .. tostring(r:Contains(Host.Vector2(2, 3)))
  local ok, err = pcall(function() cm:SaveScreenCapture("nothing") end)
  saveError = not ok
end
function MainUpdate()
  touches = Host.Input.touchCount
  mouse = Host.Input.mousePosition.y
  held = tostring(Host.Input.GetKey("left ctrl"))
end
)";
}  // namespace

// Main has to finish during Boot, because the first block of expectations reads its globals before
// any explicit Step. The second block then steps the engine to drive input through the same zone.
TEST_F(HostFixture, ScriptsDriveTheCameraManagerAndTheSceneTypes) {
    Pack({{"main", kCameraMain}});
    Boot();
    // An assertion, since after a failed boot the globals below would be unset; the message
    // carries the boot error and the log.
    ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_ << log;
    EXPECT_EQ(Eval("string.format('%.4f', width)"), "9.4500");
    // Half the height that 9.45 units of width give at 1080x1920: 9.45 * 1920 / 1080 / 2 = 8.4.
    EXPECT_EQ(Eval("string.format('%.4f', ortho)"), "8.4000");
    EXPECT_EQ(Eval("tag"), "MainCamera");
    EXPECT_EQ(Eval("listener"), "AudioListener");
    EXPECT_EQ(Eval("uiOnly"), "true");
    EXPECT_EQ(Eval("markers"), "nil,nil");
    EXPECT_EQ(Eval("param"), "first");
    EXPECT_EQ(Eval("hitOk"), "true");
    EXPECT_EQ(Eval("hitName"), "zone");
    // The box is 0.2 deep around z = 0, so its front face is at -0.1 and the ray starts at -9.7.
    EXPECT_EQ(Eval("string.format('%.2f', hitDistance)"), "9.60");
    // Without a hit argument HitTest returns two values, and the second is an object even on a
    // miss.
    EXPECT_EQ(Eval("ground"), "false,true");
    // 2147483647 - 32: the unknown layer name clears bit 31.
    EXPECT_EQ(Eval("mask"), "2147483615");  // all but UI (5) and bit 31
    // Only x counts: y = 100 passes, while x = -5 lies beyond the half width of 4.725.
    EXPECT_EQ(Eval("inScreen"), "true,false");
    EXPECT_EQ(Eval("leftName"), "zone");
    EXPECT_EQ(Eval("eventSystem"), "zone");
    // The green of the property block leaves the sprite's own colour at 0.5.
    EXPECT_EQ(Eval("sprite"), "0.5,3.0,4,true");
    // Only the x of the point is added, over thirty: 3 / 30.
    EXPECT_EQ(Eval("string.format('%.3f', panned)"), "0.100");
    EXPECT_EQ(Eval("screen"), "1080x1920");
    EXPECT_EQ(Eval("turned"), "1.00");
    // xMax is 1 + 3, a Lua float, hence the ".0".
    EXPECT_EQ(Eval("rect"), "4.0,true");
    // No capture was requested, so the C++ exception arrives as a Lua error that pcall catches.
    EXPECT_EQ(Eval("saveError"), "true");

    // A tap at the centre of the window reaches the zone's script action.
    platform::InputEvent down{platform::InputEventType::FingerDown, 0, {540, 960}};
    platform::InputEvent up{platform::InputEventType::FingerUp, 0, {540, 960}};
    platform::InputEvent ctrl{platform::InputEventType::KeyDown};
    // The script asks for "left ctrl": key names match regardless of case.
    ctrl.text = "Left Ctrl";
    engine->QueueInput(down);
    engine->QueueInput(ctrl);
    engine->Step(1.0 / 60);
    EXPECT_EQ(Eval("touches"), "1");
    EXPECT_EQ(Eval("mouse"), "960.0");
    EXPECT_EQ(Eval("held"), "true");
    // Released a frame later, so that the step before could still see one touch.
    engine->QueueInput(up);
    engine->Step(1.0 / 60);
    // The tap counts because the script set isStopClick back to false.
    EXPECT_EQ(Eval("taps"), "1");
}
