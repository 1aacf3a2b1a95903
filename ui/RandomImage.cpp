/*
 * Finds the image once and keeps the handle, but picks afresh on each enable, so a picture may
 * repeat.
 */
#include "ui/RandomImage.h"

#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/ui/Image.h"

namespace vorn {

void RandomImage::OnEnable() {
    if (!image) image = Handle<Image>(GetComponent<Image>());
    Image* img = image.Get();
    if (!img || images.empty()) return;
    img->sprite = images[size_t(Random::Range(0, int(images.size())))];
}

}  // namespace vorn
