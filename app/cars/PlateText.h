#pragma once
// Shows a number plate's text on the plate itself: the plate's CarNumber keeps its text in an
// interface Text that no canvas draws, so this paints that text (and the plate's background
// colour) into the plate board's texture whenever either changes.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace vorn {

class PlateText : public Behaviour<PlateText> {
public:
    Handle<Text> source;
    Handle<Image> background;  // optional: its colour is the plate's
    Handle<MeshRenderer> board;
    int textureWidth = 256, textureHeight = 64;

    void Start() override;
    void LateUpdate() override;

    // The text centred on a plate picture with a thin dark border; the font shrinks to fit.
    static std::shared_ptr<Texture2D> Draw(const std::string& text, int width, int height,
                                           const Color& ink, const Color& paper);

private:
    void Redraw();
    std::string drawnText;
    Color drawnInk{-1.f, 0.f, 0.f, 0.f}, drawnPaper{-1.f, 0.f, 0.f, 0.f};
};

}  // namespace vorn
