#pragma once
// The rating prompt: a row of stars. A low rating offers a mail to our support address, a high
// one leads to the store page. RatingBar is the row of star toggles.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace vorn {

class GUIGroup;
class Text;
class Toggle;

class RatingBar : public Behaviour<RatingBar> {
public:
    Event<int> onRatingChanged;
    std::vector<Handle<Toggle>> toggles;
    bool changinRating = false;

    void OnEnable() override;
    void ChangeRating(int index);
    void CleanRating() { ChangeRating(-1); }
    int rating() const { return current; }

private:
    int current = 0;
};

class AppRater : public Behaviour<AppRater> {
public:
    static constexpr const char* PRODUCT_NAME = "Vorn";
    static constexpr const char* VERSION = "0.1.0";

    Handle<GUIGroup> mainUI;
    int rateTreshold = 2;
    Handle<Node> emailButton, rateButton;
    std::string email = "support@vorn.example";

    static AppRater* Instance();

    void OnEnable() override;
    void OnDisable() override;
    void Show();
    void Hide();
    void OnRatingChanged(int rating);
    void OpenMarketPage();
    void SendEmail();
    // "mailto:{0}?subject={1} v{2}" with the subject's spaces encoded.
    std::string MailAddress() const;

    static const OperationTable& Operations();

private:
    static inline Handle<AppRater> instance;
};

// Shares a screenshot with a text and the store link. On the desktop the picture and the text
// go to a share folder in the user's pictures folder, which the desktop then shows.
class ScreenshotShare : public Behaviour<ScreenshotShare> {
public:
    static constexpr const char* SCREENSHOT_FILE_NAME = "screenshot.png";
    static constexpr const char* SHARE_FOLDER = "Vorn Share";
    std::string messageFormat = "Download now! Mobile game {0}";
    std::string chooserTitle = "Share with...";
    // Tells where the picture went (the desktop may have no opener to show it), for a while.
    Handle<Text> status;
    float statusSeconds = 6.f;

    void Share();
    void Share(const std::string& shareText);
    // Writes the text file next to the picture and shows the folder; false when nothing could
    // be written.
    bool Share(const std::string& shareText, const std::string& imagePath, const std::string& url,
               const std::string& subject, const std::string& chooserTitle);
    // The text sent: the message, a line break, the store address.
    static std::string ShareText(const std::string& text, const std::string& url);

    static const OperationTable& Operations();

private:
    Routine CaptureAndShare(std::string text);
    Routine ClearStatus(std::string shown);
};

class URLLinker : public Behaviour<URLLinker> {
public:
    void OpenLink(const std::string& url);
    static const OperationTable& Operations();
};

}  // namespace vorn
