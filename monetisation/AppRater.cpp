#include "monetisation/AppRater.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Routine.h"
#include "engine/Screenshot.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "monetisation/AdsManagerV2.h"
#include "platform/browser/Browser.h"
#include "ui/GUIGroup.h"

namespace vorn {

void RatingBar::OnEnable() {
    toggles.clear();
    for (Toggle* t : node()->GetComponentsInChildren<Toggle>()) {
        // Only direct children count as stars, so toggles nested deeper do not shift the
        // numbering.
        if (t->node()->parent() != node()) continue;
        toggles.emplace_back(t);
        // Without this, each enable would add one more listener to the same toggle. It also drops
        // listeners that others attached in code.
        t->onValueChanged.RemoveAllListeners();
        const int i = int(toggles.size()) - 1;
        // The handle lets the listener notice that the bar is gone. The new on/off state is
        // ignored, so tapping a lit star also rates with that star.
        t->onValueChanged.AddListener([self = Handle<RatingBar>(this), i](bool) {
            RatingBar* bar = self.Get();
            if (!bar || bar->changinRating) return;
            bar->changinRating = true;
            bar->ChangeRating(i);
        });
    }
    ChangeRating(-1);
}

// Takes a zero-based star index, with -1 for no rating. Index 2 makes current 3 and lights stars
// 0, 1 and 2. Listeners of onRatingChanged run before the stars are redrawn.
void RatingBar::ChangeRating(int index) {
    current = index + 1;
    onRatingChanged.Invoke(current);
    // Switching the stars raises their own events; the guard keeps them from rating again.
    changinRating = true;
    for (int i = 0; i < int(toggles.size()); ++i)
        if (Toggle* t = toggles[size_t(i)].Get()) t->SetIsOnWithoutNotify(i <= index);
    changinRating = false;
}

AppRater* AppRater::Instance() {
    return instance.Get();
}

void AppRater::OnEnable() {
    instance = Handle<AppRater>(this);
}

void AppRater::OnDisable() {
    instance = {};
}

void AppRater::Show() {
    if (GUIGroup* g = mainUI.Get()) g->Show();
}

void AppRater::Hide() {
    if (GUIGroup* g = mainUI.Get()) g->Hide();
}

// With a threshold of 3, ratings 1 to 3 show the mail button and 4 or more the store button; 0
// hides both.
void AppRater::OnRatingChanged(int rating) {
    if (Node* n = emailButton.Get()) n->SetActive(rating > 0 && rating <= rateTreshold);
    if (Node* n = rateButton.Get()) n->SetActive(rating > rateTreshold);
}

void AppRater::OpenMarketPage() {
    Browser::OpenURL(AdsManagerV2::Settings().AppMarketURL());
}

std::string AppRater::MailAddress() const {
    return fmt::format("mailto:{}?subject={}%20v{}", email, PRODUCT_NAME, VERSION);
}

void AppRater::SendEmail() {
    Browser::OpenURL(MailAddress());
}

const OperationTable& AppRater::Operations() {
    static const OperationTable table{
        Bind("Show", &AppRater::Show),
        Bind("Hide", &AppRater::Hide),
        Bind("OnRatingChanged", &AppRater::OnRatingChanged),
        Bind("OpenMarketPage", &AppRater::OpenMarketPage),
        Bind("SendEmail", &AppRater::SendEmail),
    };
    return table;
}

std::string ScreenshotShare::ShareText(const std::string& text, const std::string& url) {
    return text + "\n" + url;
}

void ScreenshotShare::Share() {
    std::string text = messageFormat;
    // Only the first {0} becomes the product name; a message without one is shared as it stands.
    if (auto at = text.find("{0}"); at != std::string::npos)
        text.replace(at, 3, AppRater::PRODUCT_NAME);
    Share(text);
}

void ScreenshotShare::Share(const std::string& shareText) {
    StartRoutine(CaptureAndShare(shareText));
}

// The text is taken by value because the routine resumes after the caller's string may have gone.
Routine ScreenshotShare::CaptureAndShare(std::string text) {
    const std::filesystem::path folder = Screenshot::PicturesFolder() / SHARE_FOLDER;
    const std::filesystem::path image = folder / SCREENSHOT_FILE_NAME;
    // The frame on screen now is finished at the end of this one.
    co_await NextFrame();
    // A failed capture is only a warning, as the text can still be shared.
    if (!Screenshot::Capture(image)) Log::Warning("ScreenshotShare: no picture of the screen");
    Share(text, image.string(), AdsManagerV2::Settings().AppMarketURL(), "", chooserTitle);
}

bool ScreenshotShare::Share(const std::string& shareText, const std::string& imagePath,
                            const std::string& url, const std::string&, const std::string&) {
    const std::filesystem::path image(imagePath);
    const std::filesystem::path folder = image.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::ofstream out(folder / "share.txt", std::ios::trunc);
    out << ShareText(shareText, url) << "\n";
    out.close();
    if (!out) {
        Log::Error("ScreenshotShare: cannot write {}", (folder / "share.txt").string());
        return false;
    }
    if (Text* t = status.Get()) {
        t->text = "Saved in " + folder.string();
        StartRoutine(ClearStatus(t->text));
    }
    // The picture when there is one, else the folder with the text.
    return Browser::OpenLocal(std::filesystem::exists(image, ec) ? image : folder);
}

Routine ScreenshotShare::ClearStatus(std::string shown) {
    co_await WaitRealSeconds(statusSeconds);
    // A later share keeps its own note.
    if (Text* t = status.Get(); t && t->text == shown) t->text.clear();
}

const OperationTable& ScreenshotShare::Operations() {
    // The lambda selects the Share overload that takes no arguments.
    static const OperationTable table{
        Bind(
            "Share", +[](ScreenshotShare& s) { s.Share(); }),
    };
    return table;
}

void URLLinker::OpenLink(const std::string& url) {
    Browser::OpenURL(url);
}

const OperationTable& URLLinker::Operations() {
    static const OperationTable table{Bind("OpenLink", &URLLinker::OpenLink)};
    return table;
}

}  // namespace vorn
