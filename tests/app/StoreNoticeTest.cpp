/*
 * Checks how the player learns that progress is not being saved. The menu tests first open a store
 * in a temporary folder, then load the menu with the notice added, and look up its dialog and
 * banner by node name. The dialog comes first, and pressing its button swaps it for the banner.
 * The last test needs no engine: it builds status values by hand and compares the texts made from
 * them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/Game.h"
#include "core/StoreNotice.h"
#include "core/VornScene.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace vorn {
namespace {

class StoreNoticeInMenu : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGameContent();
    }
    // Call this after the store is opened, so that the notice meets the final state of the store.
    // The frames let the scene load and the notice appear before a test looks for it.
    void ShowMenu() {
        AddStoreNotice();
        SceneManager::LoadScene(int(VornScene::MENU));
        Frames(3);
    }
    static Node* Named(const char* name) { return Node::FindByName(name, true); }
    // A missing node and an inactive one both count as not shown, so a false result doesn't tell
    // which of the two it was.
    static bool Shown(const char* name) {
        Node* n = Named(name);
        return n && n->activeInHierarchy();
    }
    // The dialog keeps its message inside a "Box" node and the banner directly below its root, so
    // both paths are tried. A missing node or text gives an empty string, which fails the
    // comparison instead of crashing.
    static std::string TextOf(const char* name) {
        Node* n = Named(name);
        Node* message = n ? n->Find("Box/Message") : nullptr;
        if (!message) message = n ? n->Find("Message") : nullptr;
        Text* t = message ? message->GetComponent<Text>() : nullptr;
        return t ? t->text : "";
    }
    // As a member it is made anew for each test and is destroyed only after TearDown, so the
    // store's folder outlasts the engine's shutdown.
    testing::TempDir dir;
};

TEST_F(StoreNoticeInMenu, AStoreThatCannotBeUsedShowsTheDialogThenTheLine) {
    // A FIFO has the right name but is not a regular file, which gives a reason that doesn't
    // depend on disk space or user rights.
    ASSERT_EQ(mkfifo((dir.path / Prefs::kFileName).c_str(), 0600), 0);
    Prefs::Open(dir.path / Prefs::kFileName);
    ShowMenu();
    ASSERT_TRUE(Shown("StoreNoticeDialog"));
    EXPECT_FALSE(Shown("StoreNoticeBanner"));
    EXPECT_NE(TextOf("StoreNoticeDialog")
                  .find("nothing you do from now on will be saved: prefs.db is not a regular file"),
              std::string::npos)
        << TextOf("StoreNoticeDialog");

    // Asserted, because the checks below mean nothing if the button was not pressed.
    ASSERT_TRUE(UI::Press("BtnStoreNoticeOk"));
    Frames(2);
    EXPECT_FALSE(Shown("StoreNoticeDialog"));
    EXPECT_TRUE(Shown("StoreNoticeBanner"));
    EXPECT_EQ(TextOf("StoreNoticeBanner"),
              "Progress is not being saved: prefs.db is not a regular file");

    // Only the menu shows it.
    SceneManager::LoadScene(int(VornScene::GARAGE));
    Frames(3);
    EXPECT_FALSE(Shown("StoreNoticeBanner"));
    EXPECT_FALSE(Shown("StoreNoticeDialog"));
}

TEST_F(StoreNoticeInMenu, AStoreThatKeepsProgressShowsNothing) {
    ASSERT_TRUE(Prefs::Open(dir.path / Prefs::kFileName));
    ShowMenu();
    EXPECT_FALSE(Shown("StoreNoticeDialog"));
    EXPECT_FALSE(Shown("StoreNoticeBanner"));
}

TEST(StoreNoticeText, SaysWhatWasReadAndWhy) {
    PrefsStatus copy{PrefsMode::ReadOnlyCopy, "the disk is full", {}, {}};
    EXPECT_EQ(
        StoreNotice::DialogMessage(copy),
        "Your saved progress was loaded, but nothing you do from now on will be saved: the disk is "
        "full. The save file is left as it is.");
    PrefsStatus memory{PrefsMode::Memory, "the store is in use by another process", {}, {}};
    EXPECT_NE(StoreNotice::DialogMessage(memory).find("could not be loaded"), std::string::npos);
    // File mode together with a reason stands for a store that was in use and then failed, hence
    // "no longer".
    PrefsStatus filling{PrefsMode::File, "the disk is full", {}, {}};
    EXPECT_EQ(StoreNotice::DialogMessage(filling),
              "Progress is no longer being saved: the disk is full.");
    // An empty reason gives an empty message whatever the mode: File here, Memory in the next
    // line.
    EXPECT_EQ(StoreNotice::DialogMessage(PrefsStatus{PrefsMode::File, "", {}, {}}), "");
    EXPECT_EQ(StoreNotice::BannerMessage(PrefsStatus{PrefsMode::Memory, "", {}, {}}), "");
}

}  // namespace
}  // namespace vorn
