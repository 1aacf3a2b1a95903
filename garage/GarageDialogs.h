#pragma once
// The colour dialogs of the garage's controller, as other garage components reach them through
// the scene object tagged "MAIN". The garage controller implements this.
namespace vorn {

class GarageDialogs {
public:
    virtual ~GarageDialogs() = default;
    // Shows dialogShowVideo, the offer of an advert in exchange for a colour.
    virtual void ShowVideoDialog() = 0;
    // Shows dialogTimeRemain, the time a time-locked colour stays locked.
    virtual void ShowTimeRemainDialog() = 0;
};

// A component that knows which colour its timed unlock is for (the daily bonus).
class TimedColorSource {
public:
    virtual ~TimedColorSource() = default;
    virtual int TimedColorNumber() const = 0;
};

}  // namespace vorn
