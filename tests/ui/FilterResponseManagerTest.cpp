/*
 * Compares the EQ's filter designs with independently computed closed-form responses, then checks
 * the manager that builds them from engine parameters. The design tests call static functions and
 * need no engine. The last test writes parameters, calls updateCoefficients() and reads the band's
 * coefficients back, in that order. Its fixture resets the parameters it touched.
 */
#include "ClosedFormFilters.h"
#include "UiTestSupport.h"

#include "ui/visual/FilterResponseManager.h"

namespace
{
using namespace orvelle::uitest;
namespace cf = orvelle::uitest::closedform;
using Manager = brc::FilterResponseManager;

// design() takes no sample rate, so responses must be read at the rate it assumes; its limit of
// 22050 Hz is half of this one.
constexpr double fs = 44100.0;

double designDb (const Manager::CoefficientsPtr& c, double f)
{
    return 20.0 * std::log10 (c->getMagnitudeForFrequency (f, fs));
}

struct DesignCase
{
    const char* name;
    int band, type;
    double frequency, q, gainDb;
    cf::Rational expected; // cascades are written as the closed form squared, in dB doubled below
    bool squared;
};

TEST (FilterResponseManagerDesign, EveryBandTypeMatchesItsClosedFormResponse)
{
    // The Butterworth Q, about 0.7071. The 24 dB cases pass other values of q and still expect
    // this one.
    const double r2 = 1.0 / std::sqrt (2.0);
    const DesignCase cases[] {
        { "band 1 HP-6dB", 1, 0, 120.0, 0.8, 0.0, cf::firstOrderHighPass (fs, 120.0), false },
        { "band 1 HP-12dB", 1, 1, 150.0, 2.5, 0.0, cf::highPass (fs, 150.0, 2.5), false },
        { "band 1 HP-24dB", 1, 2, 150.0, 2.5, 0.0, cf::highPass (fs, 150.0, r2), true }, // Q is fixed
        { "band 1 Low-Shelf", 1, 3, 90.0, 0.8, 9.0, cf::lowShelf (fs, 90.0, 0.8, 9.0), false },
        { "band 2 Low-Shelf", 2, 0, 400.0, 1.2, -7.5, cf::lowShelf (fs, 400.0, 1.2, -7.5), false },
        { "band 2 Peak", 2, 1, 1000.0, 3.0, 10.0, cf::peak (fs, 1000.0, 3.0, 10.0), false },
        { "band 2 High-Shelf", 2, 2, 2500.0, 1.0, 6.0, cf::highShelf (fs, 2500.0, 1.0, 6.0), false },
        { "band 3 LP-6dB", 3, 0, 5000.0, 0.8, 0.0, cf::firstOrderLowPass (fs, 5000.0), false },
        { "band 3 LP-12dB", 3, 1, 8000.0, 4.0, 0.0, cf::lowPass (fs, 8000.0, 4.0), false },
        { "band 3 LP-24dB", 3, 2, 8000.0, 4.0, 0.0, cf::lowPass (fs, 8000.0, r2), true },
        { "band 3 High-Shelf", 3, 3, 12000.0, 0.8, -12.0, cf::highShelf (fs, 12000.0, 0.8, -12.0), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto made = Manager::design (c.band, c.type, c.frequency, c.q, c.gainDb);
        ASSERT_NE (made, nullptr);
        // Cascades have order 4. Type 0 is first order on bands 1 and 3, but on band 2 it is a
        // shelf of order 2.
        EXPECT_EQ (made->getFilterOrder(), c.squared ? 4u : (c.type == 0 && c.band != 2 ? 1u : 2u));

        for (double f : { 30.0, 100.0, 150.0, 400.0, 1000.0, 2500.0, 8000.0, 15000.0 })
            EXPECT_NEAR (designDb (made, f), (c.squared ? 2.0 : 1.0) * c.expected.db (f, fs), 0.01) << f << " Hz";
    }
}

TEST (FilterResponseManagerDesign, LandmarksOfTheResponses)
{
    // The half-power point of the first-order and Butterworth designs sits at the cutoff, the
    // 24 dB cascade doubles it, the peak reaches its gain at its frequency, a shelf its gain
    // far inside its shelf.
    EXPECT_NEAR (designDb (Manager::design (1, 0, 100.0, 1.0, 0.0), 100.0), -3.0103, 0.001);
    EXPECT_NEAR (designDb (Manager::design (3, 1, 10000.0, 1.0 / std::sqrt (2.0), 0.0), 10000.0), -3.0103, 0.001);
    // Each of the two sections is 3.01 dB down at the cutoff, hence -6.02 dB. The q of 5 has no
    // effect.
    EXPECT_NEAR (designDb (Manager::design (3, 2, 10000.0, 5.0, 0.0), 10000.0), -6.0206, 0.001);
    // A second-order high-pass has a gain of Q at its cutoff: 4 is about 12.04 dB.
    EXPECT_NEAR (designDb (Manager::design (1, 1, 150.0, 4.0, 0.0), 150.0), 20.0 * std::log10 (4.0), 0.001);
    EXPECT_NEAR (designDb (Manager::design (2, 1, 1234.0, 2.0, -9.0), 1234.0), -9.0, 1.0e-6);
    EXPECT_NEAR (designDb (Manager::design (1, 3, 200.0, 0.7, 8.0), 5.0), 8.0, 0.01);
    EXPECT_NEAR (designDb (Manager::design (3, 3, 3000.0, 0.7, -6.0), 21000.0), -6.0, 0.05);

    // Twice the slope: an octave deep in the stop band the 24 dB choice falls twice as far.
    const auto hp12 = Manager::design (1, 1, 200.0, 1.0 / std::sqrt (2.0), 0.0);
    const auto hp24 = Manager::design (1, 2, 200.0, 3.0, 0.0);
    // Both frequencies lie well below the 200 Hz cutoff, and the difference between them is the
    // slope over one octave.
    EXPECT_NEAR (designDb (hp24, 25.0) - designDb (hp24, 50.0), 2.0 * (designDb (hp12, 25.0) - designDb (hp12, 50.0)), 1.0e-3);
}

TEST (FilterResponseManagerDesign, LimitsAndUnknownTypes)
{
    // Above half the rate the design is made at 22050 Hz.
    const auto above = Manager::design (3, 1, 30000.0, 0.7, 0.0);
    const auto atNyquist = Manager::design (3, 1, 22050.0, 0.7, 0.0);
    ASSERT_NE (above, nullptr);
    for (int k = 0; k < atNyquist->coefficients.size(); ++k)
        EXPECT_DOUBLE_EQ (above->coefficients[k], atNyquist->coefficients[k]);

    // -100 dB and below: a factor of 0, the shelf removes everything inside it.
    EXPECT_LT (Manager::design (1, 3, 200.0, 0.7, -100.0)->getMagnitudeForFrequency (5.0, fs), 1.0e-3);
    EXPECT_LT (Manager::design (2, 2, 2000.0, 0.7, -120.0)->getMagnitudeForFrequency (21000.0, fs), 1.0e-3);
    // A peak with a gain factor of 0 is prone to a division by zero, so the response is checked
    // for being finite away from its centre.
    EXPECT_TRUE (std::isfinite (Manager::design (2, 1, 1000.0, 1.0, -120.0)->getMagnitudeForFrequency (500.0, fs)));

    // Bands 1 and 3 have types 0 to 3, band 2 has 0 to 2. Other types, and bands outside 1 to 3,
    // give null instead of a default filter.
    for (auto [band, type] : { std::pair { 1, 4 }, { 2, 3 }, { 3, -1 }, { 0, 0 }, { 4, 1 } })
        EXPECT_EQ (Manager::design (band, type, 1000.0, 1.0, 0.0), nullptr) << band << "/" << type;
}

TEST (FilterResponseManagerDesign, CascadeIsThePolynomialProduct)
{
    // Each section is stored as b0, b1, b2, a1, a2, with a0 = 1 left out. The product has five
    // numerator and four denominator values, so nine: p[0] is 0.2 x 1.5 = 0.3 and p[5] is -1.1 +
    // 0.3 = -0.8.
    const juce::Array<double> x { 0.2, -0.3, 0.1, -1.1, 0.4 }, y { 1.5, 0.25, -0.5, 0.3, 0.2 };
    const auto p = Manager::cascadeCoefficients (x, y);
    ASSERT_EQ (p.size(), 9);

    const cf::Rational first { { x[0], x[1], x[2] }, { 1.0, x[3], x[4] } }, second { { y[0], y[1], y[2] }, { 1.0, y[3], y[4] } };
    const cf::Rational product { { p[0], p[1], p[2], p[3], p[4] }, { 1.0, p[5], p[6], p[7], p[8] } };
    for (double f : { 10.0, 440.0, 3000.0, 17000.0 })
        EXPECT_NEAR (product.magnitude (f, fs), first.magnitude (f, fs) * second.magnitude (f, fs), 1.0e-9);
}

class FilterResponseManagerOnEngine : public EngineSuite
{
protected:
    void TearDown() override
    {
        // This also runs after a failed assertion, so changed values do not stay in the engine. An
        // id set several times is simply reset several times.
        for (auto* id : touched)
            engine().getParam (id)->resetToDefault();
    }

    // Takes the value in the parameter's own units, such as Hz or dB, not in 0 to 1.
    void set (const char* id, float plain)
    {
        touched.push_back (id);
        engine().getParam (id)->setValueAndStore (plain, brc::ParamChangeSource::control);
    }

    // Holds bare pointers, so ids must outlive the test body; string literals do.
    std::vector<const char*> touched;
};

TEST_F (FilterResponseManagerOnEngine, DesignsFromTheParametersAndReplacesObjectsWhole)
{
    auto* manager = engine().getEqResponseManager (0);
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager->getModuleInfo().id, "MasterFx-MasterFx0-Eq1");
    // Bands are indexed from 0 here, so 3 is one past the last. Parameter names count from 1: the
    // suffix _2 belongs to index 1.
    EXPECT_EQ (manager->getCoefficients (3), nullptr);

    set ("MasterFx-MasterFx0-Eq1-Type_2", 1.0f); // Peak
    set ("MasterFx-MasterFx0-Eq1-Freq_2", 800.0f);
    set ("MasterFx-MasterFx0-Eq1-Q_2", 2.0f);
    set ("MasterFx-MasterFx0-Eq1-Gain_2", 6.0f);
    manager->updateCoefficients();
    const auto held = manager->getCoefficients (1);
    EXPECT_NEAR (designDb (held, 800.0), 6.0, 0.01);

    set ("MasterFx-MasterFx0-Eq1-Gain_2", -9.0f);
    manager->updateCoefficients();
    const auto fresh = manager->getCoefficients (1);
    // held keeps the first design alive, so the new one cannot reuse its address and comparing
    // pointers is meaningful.
    EXPECT_NE (fresh.get(), held.get());
    EXPECT_NEAR (designDb (fresh, 800.0), -9.0, 0.01);
    EXPECT_NEAR (designDb (held, 800.0), 6.0, 0.01); // a reader's copy keeps its whole design

    // No updateCoefficients() call follows, so isBandOn() has to reflect the switch without one.
    set ("MasterFx-MasterFx0-Eq1-On_2", 1.0f);
    EXPECT_TRUE (manager->isBandOn (1));
    set ("MasterFx-MasterFx0-Eq1-On_2", 0.0f);
    EXPECT_FALSE (manager->isBandOn (1));
}
} // namespace
