/*
 * Checks a wallet that stores its balance as an integer beside an MD5 digest of the balance text
 * plus a salt. On its first frame the wallet compares the two: a match loads the balance, a
 * mismatch or missing digest resets it to zero, and a missing balance leaves the start value
 * alone. Adding money rewrites both entries together. The digest key and salt live in settings
 * shared by the whole process, so a test that changes them has to put them back.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "core/PlayerMoney.h"
#include "core/Utilities.h"
#include "core/WalletSettings.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class Wallet : public testing::EngineFixture {
protected:
    // Restores the default key and salt, since the settings outlive a single test and a changed
    // salt would make digests in later tests differ.
    void TearDown() override {
        WalletSettings::Current() = WalletSettings();
        EngineFixture::TearDown();
    }
    // A wallet in the scene with its start value; it loads before its first frame.
    PlayerMoney* Make(int32_t startMoney = 0) {
        auto* wallet = Node::Create("wallet")->AddComponent<PlayerMoney>();
        // The start value has to be set before the frame runs, because loading happens in that
        // frame and may replace it.
        wallet->money = startMoney;
        Frames(1);
        return wallet;
    }
    static std::string Digest() {
        // The fallback text makes a missing digest distinguishable from a stored one, even an
        // empty one.
        return Prefs::GetString(WalletSettings::Current().digestKey, "<none>");
    }
};

TEST(WalletDigest, IsTheMd5OfTextAndSaltInLowercaseHex) {
    // RFC 1321 test vector, with the salt emptied.
    WalletSettings::Current().salt = "";
    EXPECT_EQ(Utilities::Md5Sum("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Utilities::Md5Sum(""), "d41d8cd98f00b204e9800998ecf8427e");
    // This test runs without the fixture, so no TearDown restores the salt; the next check also
    // needs the default one.
    WalletSettings::Current() = WalletSettings();
    // The fixed default salt: md5("0" + "V4rnS9gLq3").
    EXPECT_EQ(Utilities::Md5Sum("0"), "99b5eb00fff864393ab217e9983bdc3e");
}

TEST(WalletDigest, DefaultKeyAndSaltAreFixedTenCharacterAlphanumericTexts) {
    for (const std::string& s :
         {std::string(WalletSettings().digestKey), std::string(WalletSettings().salt)}) {
        EXPECT_EQ(s.size(), 10u);
        // The cast is needed because isalnum has undefined behaviour for negative char values.
        for (char c : s) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << s;
    }
    EXPECT_EQ(WalletSettings().digestKey, "mQ7tZp2KxW");
    EXPECT_EQ(WalletSettings().salt, "V4rnS9gLq3");
}

TEST_F(Wallet, BalanceWithItsDigestLoads) {
    Prefs::SetInt("money", 500);
    Prefs::SetString(WalletSettings::Current().digestKey, Utilities::Md5Sum("500"));
    EXPECT_EQ(Make()->GetMoney(), 500);
}

TEST_F(Wallet, BalanceEditedByHandIsResetToZeroAndStored) {
    Prefs::SetInt("money", 500);
    Prefs::SetString(WalletSettings::Current().digestKey, Utilities::Md5Sum("500"));
    // Changes the balance alone, so the stored digest still belongs to 500 and no longer fits 600.
    Prefs::SetInt("money", 600);
    // The start value of 100 must not come back either: a failed check gives 0, and that 0 is
    // stored with a fresh digest so the next load matches.
    EXPECT_EQ(Make(100)->GetMoney(), 0);
    EXPECT_EQ(Prefs::GetInt("money", -1), 0);
    EXPECT_EQ(Digest(), Utilities::Md5Sum("0"));
}

TEST_F(Wallet, BalanceWithoutADigestIsReset) {
    Prefs::SetInt("money", 500);
    EXPECT_EQ(Make()->GetMoney(), 0);
    EXPECT_EQ(Digest(), Utilities::Md5Sum("0"));
}

TEST_F(Wallet, DigestWithoutABalanceKeepsTheStartValueAndTouchesNothing) {
    Prefs::SetString(WalletSettings::Current().digestKey, "whatever");
    // Without a balance there is nothing to verify, so the odd digest text is neither judged nor
    // overwritten.
    EXPECT_EQ(Make(250)->GetMoney(), 250);
    EXPECT_FALSE(Prefs::HasKey("money"));
    EXPECT_EQ(Digest(), "whatever");
}

TEST_F(Wallet, EmptyStoreKeepsTheStartValueAndStoresNothing) {
    EXPECT_EQ(Make(75)->GetMoney(), 75);
    EXPECT_TRUE(Prefs::All().empty());
}

TEST_F(Wallet, AddingMoneyStoresTheBalanceWithItsDigestEvenBelowZero) {
    PlayerMoney* wallet = Make(50);
    // 50 - 100 gives -50, with no clamp at zero, and the digest covers the minus sign. Adding 80
    // then gives 30.
    wallet->AddMoney(-100, false);
    EXPECT_EQ(wallet->GetMoney(), -50);
    EXPECT_EQ(Prefs::GetInt("money"), -50);
    EXPECT_EQ(Digest(), Utilities::Md5Sum("-50"));
    wallet->AddMoney(80, true);
    EXPECT_EQ(Prefs::GetInt("money"), 30);
    EXPECT_EQ(Digest(), Utilities::Md5Sum("30"));

    // What was saved loads again in the next wallet.
    EXPECT_EQ(Make(0)->GetMoney(), 30);
}

TEST_F(Wallet, UsesTheConfiguredDigestKeyAndSalt) {
    WalletSettings::Current().digestKey = "testKey001";
    WalletSettings::Current().salt = "testSalt01";
    PlayerMoney* wallet = Make();
    wallet->AddMoney(10, false);
    EXPECT_EQ(Prefs::GetString("testKey001"), Utilities::Md5Sum("10"));
    EXPECT_FALSE(Prefs::HasKey(WalletSettings::DEFAULT_DIGEST_KEY));
    // Under the default settings that digest no longer matches.
    WalletSettings::Current() = WalletSettings();
    // The balance of 10 is still stored, and its digest is now under the default key, but it was
    // made with the other salt. The comparison therefore fails and the balance resets to 0.
    Prefs::SetString(WalletSettings::Current().digestKey, Prefs::GetString("testKey001"));
    EXPECT_EQ(Make()->GetMoney(), 0);
}

TEST_F(Wallet, ClickSoundPlaysOnlyWhenBothTheWalletAndTheCallAskForIt) {
    // The clip must be registered under this name before the wallet's first frame, which is when
    // the source gets it. 4410 samples at 44100 Hz last 0.1 seconds, long enough to be seen
    // playing right after the call.
    Resources::Register<AudioClip>(
        "coin_bay", AudioClip::Create("coin_bay", 1, 44100, std::vector<float>(4410, 0.1f)));
    Node* node = Node::Create("wallet");
    auto* wallet = node->AddComponent<PlayerMoney>();
    // Set before the first frame, as the sound source is already expected after it.
    wallet->withSound = true;
    Frames(1);
    auto* source = node->GetComponent<AudioSource>();
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->playOnAwake);
    ASSERT_TRUE(source->clip);
    EXPECT_EQ(source->clip->name, "coin_bay");
    EXPECT_FALSE(source->isPlaying());

    wallet->AddMoney(5, false);
    EXPECT_FALSE(source->isPlaying());
    wallet->AddMoney(5, true);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(wallet->GetMoney(), 10);
}

TEST_F(Wallet, SilentWalletAddsNoSoundSource) {
    Node* node = Node::Create("wallet");
    // Money is added before the first frame here, so a call asking for sound has to cope with a
    // wallet that has no source.
    node->AddComponent<PlayerMoney>()->AddMoney(1, true);
    Frames(1);
    EXPECT_EQ(node->GetComponent<AudioSource>(), nullptr);
}

}  // namespace
}  // namespace vorn
