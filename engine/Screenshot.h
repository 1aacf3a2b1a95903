#pragma once
// Pictures of what the game shows.
//
// Capture writes the last finished frame (3D and interface) as a PNG. Only a backend that draws
// can provide one: it installs a frame reader at start. When the running engine's backend is
// headless, Capture writes nothing and returns false.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace vorn {

class Screenshot {
public:
    struct Pixels {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;  // width * height * 4, top row first
    };
    using FrameReader = std::function<bool(Pixels&)>;

    // Saves the last finished frame to path (folders are created). False, with a logged reason,
    // when there is no frame to read or the file cannot be written; a failed write leaves no
    // partial file behind.
    static bool Capture(const std::filesystem::path& path);
    // The last finished frame's pixels; false when headless.
    static bool ReadFrame(Pixels& out);
    static bool WritePng(const std::filesystem::path& path, const Pixels& pixels);

    // Where the screenshot key saves: the user's pictures folder (XDG "PICTURES"), else the
    // game's data folder.
    static std::filesystem::path PicturesFolder();
    // A new file name in folder that does not exist yet: "vorn-YYYYMMDD-HHMMSS[-n].png".
    static std::filesystem::path NewFileName(const std::filesystem::path& folder);

    // Backend plumbing.
    static void SetFrameReader(FrameReader reader);
    static bool HasFrameReader();
};

}  // namespace vorn
