-- The window of the side-by-side sprite benchmark: 1080x1920, vsync off, no sound.
function love.conf(t)
    t.window.width = 1080
    t.window.height = 1920
    t.window.vsync = 0
    t.window.title = "sprites"
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
end
