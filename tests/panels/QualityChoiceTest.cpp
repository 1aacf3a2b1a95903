#include <gtest/gtest.h>

#include "core/QualityChoice.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/QualitySettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class QualityChoiceTest : public testing::EngineFixture {
protected:
    void TearDown() override {
        QualitySettings::SetQualityLevel(QualitySettings::HIGH);
        EngineFixture::TearDown();
    }
};

TEST_F(QualityChoiceTest, StoredLevelWinsAndNoneOrNonsenseFallsBackToTheDevicesDefault) {
    struct Case {
        const char* stored;  // null: nothing stored
        int value;
        bool software;
        int expected;
        bool logged;
    };
    const Case cases[] = {
        {nullptr, 0, true, QualitySettings::MEDIUM, false},
        {nullptr, 0, false, QualitySettings::HIGH, false},
        {"low", QualitySettings::LOW, false, QualitySettings::LOW, false},
        {"high on a software renderer", QualitySettings::HIGH, true, QualitySettings::HIGH, false},
        {"negative", -3, true, QualitySettings::MEDIUM, true},
        {"too high", 9, false, QualitySettings::HIGH, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
        Prefs::DeleteAll();
        if (c.stored) Prefs::SetInt(QualityChoice::PREF, c.value);
        log->Clear();
        QualityChoice::ApplyStored(c.software);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.expected);
        EXPECT_EQ(log->Contains("does not exist"), c.logged);
    }
}

TEST_F(QualityChoiceTest, ButtonStepsThroughTheLevelsStoresAndShowsEach) {
    QualityChoice::Choose(QualitySettings::MEDIUM);
    Node* n = Node::Create("QualityButton");
    n->SetActive(false);
    auto* button = n->AddComponent<Button>();
    Node* labelNode = Node::Create("Label", n);
    auto* label = labelNode->AddComponent<Text>();
    n->AddComponent<QualityButton>();
    n->SetActive(true);
    EXPECT_EQ(label->text, "Quality: Medium");
    const char* shown[] = {"Quality: High", "Quality: Low", "Quality: Medium"};
    const int levels[] = {QualitySettings::HIGH, QualitySettings::LOW, QualitySettings::MEDIUM};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(button->Press());
        EXPECT_EQ(label->text, shown[i]);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), levels[i]);
        EXPECT_EQ(Prefs::GetInt(QualityChoice::PREF, -1), levels[i]);
    }
}

}  // namespace
}  // namespace vorn
