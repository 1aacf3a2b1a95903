// The packed car state: what goes in comes out within its steps, parts left out keep the
// reader's values, and every field a hostile peer could bend is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/net/CarStateCodec.h"

namespace vorn::testing {
namespace {

// A state with most fields away from their defaults, so that a lost field shows. High beam and
// reversing stay off, which lets the tests notice lamp bits that end up in each other's place.
CarNetState Moving() {
    CarNetState s;
    s.timeMs = 54321;
    s.delayMs = 37;
    s.position = {1234.56f, 12.3f, -2345.67f};
    s.rotation = glm::normalize(Quat(0.3f, -0.2f, 0.9f, 0.1f));
    s.velocity = {21.3f, -0.4f, -7.9f};
    s.steerDegrees = -12.75f;
    s.wheelOffset = {0.05f, -0.12f, 0.2f, 0.f};
    s.headLights = true;
    s.braking = true;
    s.indicator = 3;
    return s;
}

std::vector<uint8_t> Encode(const CarNetState& s, Vec3 origin, bool pose, bool wheels, bool delay) {
    std::vector<uint8_t> out;
    BitWriter w(out);
    CarStateCodec::Write(w, s, origin, pose, wheels, delay);
    w.Flush();
    return out;
}

TEST(CarStateCodec, WholeStateComesBackWithinItsStepsAndIsSmall) {
    // Positions are packed relative to an origin that writer and reader must share. With the
    // second one the offsets sent are about 234.56, 12.3 and -345.67, and the reader has to add
    // the origin back.
    const Vec3 origins[] = {Vec3(0.f), Vec3(1000.f, 0.f, -2000.f)};
    for (const Vec3& origin : origins) {
        const CarNetState in = Moving();
        auto bytes = Encode(in, origin, true, true, true);
        EXPECT_LE(bytes.size(), 24u) << "a moving car's whole state";
        BitReader r(bytes);
        CarNetState out;
        bool pose = false, wheels = false;
        std::string why;
        // The stream says for itself whether pose and wheels are present, and Read reports them.
        // The delay is different: the caller has to pass the same choice that the writer made.
        ASSERT_TRUE(CarStateCodec::Read(r, out, origin, pose, wheels, true, why)) << why;
        EXPECT_TRUE(pose && wheels && r.AtCleanEnd());
        EXPECT_EQ(out.timeMs, in.timeMs);
        EXPECT_EQ(out.delayMs, in.delayMs);
        EXPECT_LT(glm::length(out.position - in.position), 0.03f);
        // The absolute value accepts q and -q, which are the same rotation. The limit of 0.99998
        // allows an error of about 0.7 degrees.
        EXPECT_GT(std::fabs(glm::dot(out.rotation, in.rotation)), 0.99999f - 1e-5f);
        EXPECT_LT(glm::length(out.velocity - in.velocity), 0.06f);
        EXPECT_NEAR(out.steerDegrees, in.steerDegrees, 0.13f);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(out.wheelOffset[i], in.wheelOffset[i], 0.006f);
        EXPECT_TRUE(out.headLights && out.braking && !out.highBeam && !out.reversing);
        EXPECT_EQ(out.indicator, 3);
    }
}

TEST(CarStateCodec, RotationsAroundEveryAxisSurvive) {
    for (int axis = 0; axis < 3; ++axis)
        for (float deg = -180.f; deg <= 180.f; deg += 22.5f) {
            Vec3 e(0.f);
            e[axis] = deg;
            const Quat q = QuatFromEuler(e);
            std::vector<uint8_t> out;
            {
                BitWriter w(out);
                CarStateCodec::WriteRotation(w, q);
            }
            BitReader r(out);
            Quat back;
            ASSERT_TRUE(CarStateCodec::ReadRotation(r, back));
            // Same rotation (q and -q alike) within a few tenths of a degree.
            EXPECT_GT(std::fabs(glm::dot(back, q)), std::cos(glm::radians(0.3f))) << axis << deg;
        }
}

TEST(CarStateCodec, PartsLeftOutKeepTheReadersValues) {
    const CarNetState in = Moving();
    // What remains is 16 bits of time, 6 of lamps and one flag each for pose and wheels: 24 bits,
    // or 3 bytes.
    auto bytes = Encode(in, Vec3(0.f), false, false, false);
    EXPECT_LE(bytes.size(), 4u);
    CarNetState out;
    out.position = {5.f, 6.f, 7.f};
    out.steerDegrees = 3.f;
    BitReader r(bytes);
    // Both flags start as true, so the checks below pass only if Read clears them.
    bool pose = true, wheels = true;
    std::string why;
    ASSERT_TRUE(CarStateCodec::Read(r, out, Vec3(0.f), pose, wheels, false, why)) << why;
    EXPECT_FALSE(pose);
    EXPECT_FALSE(wheels);
    EXPECT_EQ(out.position, Vec3(5.f, 6.f, 7.f));
    EXPECT_EQ(out.steerDegrees, 3.f);
    // The lamps are sent even when pose and wheels are left out.
    EXPECT_TRUE(out.headLights);
}

// Writes raw fields in the codec's layout, so a test can put in what a writer never would.
struct RawState {
    float speedX = 0;
    float steer = 0;
    // Index of the part that is not sent; the reader works it out from the other three. With those
    // at zero it comes out as 1, so the default is a valid rotation.
    int rotationLargest = 0;
    float rotationParts[3] = {0, 0, 0};
    bool cut = false;
};

std::vector<uint8_t> Raw(const RawState& s) {
    std::vector<uint8_t> out;
    {
        BitWriter w(out);
        // These writes must follow the field order and widths of CarStateCodec::Write. If the
        // layout changes there and not here, the rows below would be refused for the wrong reason.
        w.Bits(0, 16);  // time
        w.Bits(0, 6);   // lamps
        w.Bool(true);   // pose
        w.Fixed(0, CarStateCodec::POSITION_STEP, CarStateCodec::HORIZONTAL_BITS);
        w.Fixed(0, CarStateCodec::POSITION_STEP, CarStateCodec::VERTICAL_BITS);
        w.Fixed(0, CarStateCodec::POSITION_STEP, CarStateCodec::HORIZONTAL_BITS);
        w.Bits(uint32_t(s.rotationLargest), 2);
        // In a unit quaternion a part that is not the largest cannot exceed 1/sqrt(2), about
        // 0.7071, so the 10 bits are spread over that range alone.
        for (float c : s.rotationParts) w.Unit(c, -0.70710678f, 0.70710678f, 10);
        w.Fixed(s.speedX, CarStateCodec::VELOCITY_STEP, CarStateCodec::VELOCITY_BITS);
        w.Fixed(0, CarStateCodec::VELOCITY_STEP, CarStateCodec::VELOCITY_BITS);
        w.Fixed(0, CarStateCodec::VELOCITY_STEP, CarStateCodec::VELOCITY_BITS);
        w.Bool(true);  // wheels
        w.Fixed(s.steer, CarStateCodec::STEER_STEP, CarStateCodec::STEER_BITS);
        for (int i = 0; i < 4; ++i)
            w.Fixed(0, CarStateCodec::WHEEL_STEP, CarStateCodec::WHEEL_BITS);
    }
    // The cut comes after the writer's block, once all bytes are in place. Padding is less than a
    // byte, so taking three bytes off removes real fields.
    if (s.cut) out.resize(out.size() - 3);
    return out;
}

TEST(CarStateCodec, RefusesWhatNoCarSends) {
    struct Case {
        const char* name;
        RawState raw;
        const char* reason;
    };
    RawState fine;
    RawState fast;
    fast.speedX = 110.f;
    RawState steer;
    steer.steer = 60.f;
    RawState notUnit;  // three parts of 0.7 cannot belong to a unit quaternion
    // The squares add up to 3 * 0.49 = 1.47, which would leave -0.47 for the square of the fourth
    // part.
    notUnit.rotationParts[0] = notUnit.rotationParts[1] = notUnit.rotationParts[2] = 0.7f;
    RawState cut;
    cut.cut = true;
    // Each bad row changes one thing in a state that is otherwise accepted, and the first row
    // proves that the unchanged state is. The reason has to appear in the reader's message, so a
    // refusal for some other cause still fails the test.
    const Case cases[] = {
        {"fine", fine, nullptr},
        {"faster than a car", fast, "speed"},
        {"steering past the lock", steer, "steering"},
        {"rotation not unit", notUnit, "rotation"},
        {"cut short", cut, "ends early"},
    };
    for (const Case& c : cases) {
        auto bytes = Raw(c.raw);
        BitReader r(bytes);
        CarNetState out;
        bool pose = false, wheels = false;
        std::string why;
        const bool ok = CarStateCodec::Read(r, out, Vec3(0.f), pose, wheels, false, why);
        if (!c.reason) {
            EXPECT_TRUE(ok) << c.name << ": " << why;
        } else {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        }
    }
}

TEST(CarStateCodec, NothingNotFiniteIsSent) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    CarNetState a = Moving(), b = Moving(), c = Moving(), d = Moving();
    // One bad number per state, each in a different field, so a field that Sendable forgot to look
    // at would show. The untouched state is checked first, since refusing everything would satisfy
    // the loop as well.
    a.position.x = nan;
    b.velocity.z = inf;
    c.rotation = Quat(nan, 0, 0, 0);
    d.wheelOffset[2] = nan;
    std::string why;
    EXPECT_TRUE(CarStateCodec::Sendable(Moving(), why)) << why;
    for (const CarNetState& s : {a, b, c, d}) EXPECT_FALSE(CarStateCodec::Sendable(s, why));
}

TEST(BitPack, ReaderStopsAtTheEndAndSeesLeftovers) {
    std::vector<uint8_t> out;
    {
        BitWriter w(out);
        w.Bits(0x5, 3);
        w.Signed(-7, 5);
        w.Bits(0xABCDE, 20);
    }
    // 3 + 5 + 20 = 28 bits take four bytes, and the last four bits are padding. A clean end must
    // allow for that padding.
    ASSERT_EQ(out.size(), 4u);
    BitReader r(out);
    EXPECT_EQ(r.Bits(3), 0x5u);
    EXPECT_EQ(r.Signed(5), -7);
    EXPECT_EQ(r.Bits(20), 0xABCDEu);
    EXPECT_TRUE(r.AtCleanEnd());
    out.push_back(0);
    // A new reader is made because push_back may move the vector's buffer. Of the 40 bits now
    // there, 28 are read and 12 remain, more than padding can explain.
    BitReader longer(out);
    longer.Bits(28);
    EXPECT_FALSE(longer.AtCleanEnd()) << "a whole byte left over";
    BitReader past(out);
    past.Bits(32);
    // Only 8 of the 40 bits are left and 16 are asked for: the reader returns 0 and remembers the
    // failure, so a caller can check once after several reads.
    EXPECT_EQ(past.Bits(16), 0u);
    EXPECT_TRUE(past.failed());
}

}  // namespace
}  // namespace vorn::testing
