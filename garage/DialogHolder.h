#pragma once
// A dialog that trades a rewarded advert for an item (a colour, a brush), and the one that shows
// how long a time-locked colour stays locked. Both live on the dialog's own node.
#include <functional>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace vorn {

class Image;
class Text;
class ColorState;

class DialogHolder : public Behaviour<DialogHolder> {
public:
    Handle<Image> image;  // the offered item

    // Shows the dialog; `success` runs once when the advert has paid out.
    void Show(std::function<void()> success = {});
    void Hide();
    bool IsShown() const;
    // The dialog's positive button: asks for a rewarded video (nothing without an ads manager).
    void OnPositiveButtonClick();
    // No network had a video to show at all (none loaded yet, none filled): the manager reports
    // no failure for a video that never started, so the owner of the dialog hears it here.
    Event<> onVideoUnavailable;

    static const OperationTable& Operations();

protected:
    std::function<void()> success;
};

class TimeDialogHolder : public Behaviour<TimeDialogHolder, DialogHolder> {
public:
    Handle<Text> timeRemainingText;
    // The entry whose remaining time is shown; owned by its car's tuning controller, which
    // lives as long as the garage.
    ColorState* colorState = nullptr;
};

}  // namespace vorn
