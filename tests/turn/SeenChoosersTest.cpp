// The choosers are seen where they open, above the claim buttons, at both scales: every image
// of each chooser changes the table's pixels at its place, and a click on one takes them all
// away again.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/QtView.h"
#include "support/SeenOnForm.h"
#include "table/TablePicture.h"
#include "turn/Claims.h"
#include "turn/TurnTestSupport.h"

namespace hovk::test {
namespace {

// The first three choosers show their options on the Chi images, the last on the Gang images.
enum class Chooser { ChiPairs, ChiTingPairs, TingDiscards, KongOptions };

// The result becomes part of a test name as well as of the failure messages, so it has to stay
// unique and free of spaces and punctuation.
const char* NameOf(Chooser chooser) {
    switch (chooser) {
        case Chooser::ChiPairs: return "ChiPairs";
        case Chooser::ChiTingPairs: return "ChiTingPairs";
        case Chooser::TingDiscards: return "TingDiscards";
        case Chooser::KongOptions: return "KongOptions";
    }
    // Reached only by a value outside the enumeration; it gives every path a return.
    return "?";
}

// The parameter is the scale and the chooser. ClaimTest leaves its SetUp empty, so the table can
// be laid out here at the scale of the parameter.
class SeenChoosersTest : public ClaimTest, public ::testing::WithParamInterface<std::tuple<float, Chooser>> {
protected:
    void SetUp() override {
        // Comes before the table is dressed, since pictures are loaded from then on.
        view_.emplace(client_.forms);
        const float scale = std::get<0>(GetParam());
        DressTableForPicture(main(), scale, [&] { NewOffer(scale); });
    }

    // Opens the chooser as its button does, on a hand that gives it several images; the images
    // it shows.
    std::vector<Image*> Open(Chooser chooser) {
        std::vector<Image*> images;
        switch (chooser) {
            case Chooser::ChiPairs:
                // Around the discard 0x25 these four tiles make three runs: 23-24-25, 24-25-26 and
                // 25-26-27. That gives the chooser more than one pair to show.
                LayHand({0x23, 0x24, 0x26, 0x27});
                DiscardInMiddle(0x25);
                OfferChiChoices(client_, 0x25);
                break;
            case Chooser::ChiTingPairs:
                LayHand({0x23, 0x24, 0x26, 0x27});
                DiscardInMiddle(0x25);
                // Every tile of the hand is a candidate, so the candidates rule out none of the
                // pairs.
                Candidates({0x23, 0x24, 0x26, 0x27});
                state().TingMode = 2;
                state().TingChosen = True;
                OfferChiTingChoices(client_);
                break;
            case Chooser::TingDiscards:
                LayHand({0x87, 0x23, 0x24, 0x45});
                // Three of the four tiles in the hand, in another order than the hand's; 0x24 is
                // left out.
                Candidates({0x23, 0x87, 0x45});
                state().TingMode = 1;
                state().TingChosen = True;
                OfferTingDiscards(client_);
                break;
            case Chooser::KongOptions:
                // Two fours, because a single kong option would be claimed at once and show no
                // image.
                LayHand({0x22, 0x22, 0x22, 0x22, 0x89, 0x89, 0x89, 0x89, 0x11});
                state().OfferedOps = OpConcealedKong;
                OfferKongChoices(client_);
                for (int i = 0; i <= 4; ++i)
                    if (main().Gang[i].Visible()) images.push_back(&main().Gang[i]);
                // Returns here because the loop below collects the Chi images, which this chooser
                // does not use.
                return images;
        }
        for (int i = 0; i <= 9; ++i)
            if (main().Chi[i].Visible()) images.push_back(&main().Chi[i]);
        return images;
    }

    // Entry 0 holds the count and the codes follow from entry 1: {0x23, 0x87, 0x45} is stored as
    // 3, 0x23, 0x87, 0x45. Entries beyond the count keep what they held.
    void Candidates(const std::vector<int16_t>& codes) {
        state().TingCandidates[0] = static_cast<int16_t>(codes.size());
        for (size_t i = 0; i < codes.size(); ++i) state().TingCandidates[static_cast<long>(i + 1)] = codes[i];
    }

    std::optional<QtView> view_;  // the Qt application the pictures need
};

// The table is drawn once with the whole chooser, once without each image in turn, and once after
// the click. Comparing the first two kinds at an image's place shows that the image is really
// drawn there and not covered; the last drawing shows that it has gone.
TEST_P(SeenChoosersTest, EveryImageShowsAtItsPlaceAndAChoiceTakesThemAway) {
    const Chooser chooser = std::get<1>(GetParam());
    const std::vector<Image*> images = Open(chooser);
    ASSERT_GE(images.size(), 2u) << "a chooser of one image sends at once";

    const Picture shown = RenderFormToPicture(main());
    std::vector<Picture> without;
    std::vector<PixelBox> places;
    for (Image* image : images) {
        image->SetVisible(false);
        without.push_back(RenderFormToPicture(main()));
        // Shown again before the next pass, so that each drawing lacks exactly one image and a
        // difference can be put down to it.
        image->SetVisible(true);
        places.push_back(BoxOf(*image, *shown));
    }
    for (size_t i = 0; i < images.size(); ++i)
        ExpectSeen(without[i], shown, places[i], 0.5, std::string(NameOf(chooser)) + " image " + std::to_string(i));

    // One click on the last image has to clear the others too, so the loop below goes over all of
    // them.
    ClickOn(*images.back());
    const Picture after = RenderFormToPicture(main());
    for (size_t i = 0; i < images.size(); ++i) {
        EXPECT_FALSE(images[i]->Visible()) << i;
        ExpectGone(without[i], shown, after, places[i], std::string(NameOf(chooser)) + " image " + std::to_string(i));
    }
}

// Two scales by four choosers give eight tests, with names such as Full_ChiPairs and
// Small_KongOptions.
INSTANTIATE_TEST_SUITE_P(Choosers, SeenChoosersTest,
                         ::testing::Combine(::testing::Values(FullScale, SmallScale),
                                            ::testing::Values(Chooser::ChiPairs, Chooser::ChiTingPairs,
                                                              Chooser::TingDiscards, Chooser::KongOptions)),
                         [](const ::testing::TestParamInfo<std::tuple<float, Chooser>>& info) {
                             return std::string(std::get<0>(info.param) == FullScale ? "Full_" : "Small_") +
                                    NameOf(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace hovk::test
