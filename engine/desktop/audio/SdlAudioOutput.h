#pragma once
// The desktop's sound device: SDL2 audio in queue mode, fed by the mixer once per frame on the
// main thread (no callback thread, so the mixer needs no locks).
//
// The desktop backend calls Open() after SDL_Init and Close() before SDL_Quit. Without a device
// (no sound server, SDL_AUDIODRIVER=dummy) Open logs and returns false and the mixer stays silent.
namespace vorn {

class SdlAudioOutput {
public:
    static bool Open();
    static void Close();
    static bool IsOpen();
};

}  // namespace vorn
