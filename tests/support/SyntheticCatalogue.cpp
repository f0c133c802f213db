#include "support/SyntheticCatalogue.h"

#include "support/LetterFont.h"
#include "support/PakWriter.h"
#include "support/RleWriter.h"
#include "support/SceneSource.h"
#include "support/ShapeListWriter.h"
#include "support/SyntheticCampaign.h"
#include "support/SyntheticScreens.h"

#include "frontend/CatalogueOrder.h"
#include "frontend/CatalogueScene.h"

#include <cstdlib>
#include <map>
#include <string>

namespace vftest {

// Named rather than anonymous: the writers compile in batches, where other
// files have helpers of the same names.
namespace catalogueparts {

constexpr uint8_t kFace = kSyntheticCampaignButtonColour;
constexpr uint8_t kInk = kSyntheticLabelColour;
constexpr uint8_t kPaper = kSyntheticDialogFieldColour;
constexpr uint8_t kFold = kSyntheticDialogPanelColour;

// The option shapes' entries of the buttons' art: the add buttons by add
// sprite from 45, the page buttons, the take-back buttons by sprite, BACK.
constexpr size_t kAddArt = 45;
constexpr size_t kPageArt = kAddArt + 14;
constexpr size_t kRemoveArt = kPageArt + 2;
constexpr size_t kCatalogueBackArt = kRemoveArt + 14;

// The left column: the page's items (at most four), then the two page
// buttons.
constexpr int kColumnLeft = 12;
constexpr int kColumnRight = 150;
constexpr int kItemTop = 26;
constexpr int kItemHeight = 20;
constexpr int kItemStep = 23;
constexpr std::array<uint16_t, 4> kPreviousRect = {kColumnLeft, 118, kColumnRight, 134};
constexpr std::array<uint16_t, 4> kNextRect = {kColumnLeft, 138, kColumnRight, 154};
// A take-back button: after the count's digit, one column apart.
constexpr int kRemoveWidth = 9;
constexpr int kRemoveHeight = 7;

struct ItemWords {
    uint8_t addSprite;
    const char* tag;      // beside its count on the form
    const char* title;    // the add button's first line
    const char* content;  // a bundle's second line (the price otherwise)
};
constexpr ItemWords kItems[] = {
    {73, "AIM-9J", "AIM-9J", nullptr},
    {74, "AIM-9M", "AIM-9M", nullptr},
    {75, "AIM-120", "AIM-120", nullptr},
    {76, "LAU-3", "LAU-3 ROCKETS", nullptr},
    {77, "AGM-65D", "AGM-65D", nullptr},
    {78, "GBU-15", "GBU-15", nullptr},
    {79, "MK-20", "MK-20", nullptr},
    {80, "MK-82", "MK-82", nullptr},
    {81, "DURANDAL", "DURANDAL", nullptr},
    {83, "PACK A", "PACK A", "2 GBU-15, 24 MK-82"},
    {84, "PACK B", "PACK B", "6 AIM-9J, 6 AIM-9M"},
    {85, "PACK C", "PACK C", "10 AGM-65D"},
    {86, "PACK D", "PACK D", "12 AIM-9J"},
};
// The page's sprite that orders nothing.
constexpr uint8_t kInertSprite = 82;

const ItemWords* wordsOf(uint8_t addSprite)
{
    for (const ItemWords& item : kItems)
        if (item.addSprite == addSprite) return &item;
    return nullptr;
}

std::string dollars(int32_t amount)
{
    std::string digits = std::to_string(amount);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), " ");
    return "$" + digits;
}

// The add button of an item, or of the inert sprite, at its row.
std::array<uint16_t, 4> itemRect(int row)
{
    const int top = kItemTop + row * kItemStep;
    return {kColumnLeft, static_cast<uint16_t>(top), kColumnRight, static_cast<uint16_t>(top + kItemHeight)};
}

std::array<uint16_t, 4> removeRect(const CatalogueLine& line)
{
    const int x = line.countX + 6;
    return {static_cast<uint16_t>(x), static_cast<uint16_t>(line.countY), static_cast<uint16_t>(x + kRemoveWidth),
            static_cast<uint16_t>(line.countY + kRemoveHeight)};
}

// The row of each add sprite on its page.
std::map<uint8_t, int> itemRows()
{
    std::map<uint8_t, int> rows;
    for (const auto& page : cataloguePages()) {
        int row = 0;
        for (const auto& [sprite, kind] : page)
            if (kind == CatalogueButton::Item || kind == CatalogueButton::Inert) rows[sprite] = row++;
    }
    return rows;
}

OptionsSpec::Sprite sprite(uint8_t id, size_t art, const std::array<uint16_t, 4>& rect, const std::string& label)
{
    OptionsSpec::Sprite s;
    s.id = id;
    s.shapeEntry = static_cast<uint8_t>(art);
    s.rect = rect;
    s.label = label;
    return s;
}

// A button's set as the catalogue places it: a transparent pixel carrying
// the button's corner, then the button with its lines of words.
std::vector<uint8_t> buttonArt(const std::array<uint16_t, 4>& r, const std::vector<std::string>& lines)
{
    const int width = r[2] - r[0], height = r[3] - r[1];
    RleImage image = RleImage::filled(width, height, kFace, -r[0], -r[1]);
    const int lineHeight = height / static_cast<int>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        letterfont::writeCentred(image, 0, static_cast<int>(i) * lineHeight, width, lineHeight, lines[i], kInk);
    return PakWriter::of({boxShape({r[0], r[1], 1, 1, 255}), encodeRleShape(image)});
}

// Text in the small font, its right end at `right`, standing on row `foot`.
void writeSmallRight(RleImage& image, int right, int foot, const std::string& text)
{
    letterfont::writeSmall(image, right - letterfont::smallWidth(text) + 1, foot - letterfont::kSmallGlyphHeight, text,
                           kInk);
}

// The order form: a sheet with its title, the names of the three sums the
// catalogue writes at the right, and each item's tag before its count.
std::vector<uint8_t> orderForm()
{
    // Down to the frame's last row: the lowest counts stand on it.
    RleImage form = RleImage::filled(320, 200, 255);
    for (int y = 3; y < 200; ++y)
        for (int x = 1; x < 319; ++x) form.set(x, y, y == 3 || x == 1 || x == 318 ? kInk : kPaper);
    letterfont::writeCentred(form, 1, 8, 318, 10, "WEAPONS CATALOGUE", kInk);
    // The sums' figures are written from x 257 on rows ending at 33, 40, 47.
    writeSmallRight(form, 252, 33, "CASH");
    writeSmallRight(form, 252, 40, "ORDER");
    writeSmallRight(form, 252, 47, "LEFT");
    // A count's digits stand at its place and five columns before it.
    for (const CatalogueLine& line : catalogueLines())
        if (const ItemWords* words = wordsOf(line.addSprite))
            writeSmallRight(form, line.countX - 7, line.countY + 6, words->tag);
    return PakWriter::of({encodeRleShape(form)});
}

// The page turning: the sheet with a fold crossing it.
std::vector<uint8_t> pageTurn()
{
    std::vector<std::vector<uint8_t>> frames;
    for (const int fold : {240, 160, 80}) {
        RleImage frame = RleImage::filled(320, 200, 255);
        for (int y = 3; y < 200; ++y)
            for (int x = 1; x < 319; ++x) frame.set(x, y, std::abs(x - fold) < 4 ? kFold : kPaper);
        frames.push_back(encodeRleShape(frame));
    }
    return PakWriter::of(frames);
}

// The digits 0 to 9 of the letter font, at the shape's corner.
std::vector<uint8_t> digits()
{
    ShapeListWriter list;
    for (char d = '0'; d <= '9'; ++d) {
        RleImage digit = RleImage::filled(letterfont::kGlyphWidth, letterfont::kGlyphHeight, 255);
        letterfont::write(digit, 0, 0, std::string(1, d), kInk);
        list.shape(encodeRleShape(digit));
    }
    return list.build();
}

} // namespace catalogueparts

std::vector<OptionsSpec::Sprite> syntheticCatalogueSprites()
{
    using namespace catalogueparts;
    std::vector<OptionsSpec::Sprite> sprites;
    const std::map<uint8_t, int> rows = itemRows();
    for (const CatalogueLine& line : catalogueLines()) {
        const ItemWords* words = wordsOf(line.addSprite);
        const std::string name = words ? words->title : "";
        sprites.push_back(sprite(line.addSprite, kAddArt + (line.addSprite - 73), itemRect(rows.at(line.addSprite)),
                                 name));
        sprites.push_back(sprite(line.removeSprite, kRemoveArt + (line.removeSprite - 89), removeRect(line),
                                 "LESS " + name));
    }
    sprites.push_back(sprite(kInertSprite, kAddArt + (kInertSprite - 73), itemRect(rows.at(kInertSprite)), "SOLD OUT"));
    sprites.push_back(sprite(CatalogueSprite::PreviousPage, kPageArt, kPreviousRect, "PREVIOUS PAGE"));
    sprites.push_back(sprite(CatalogueSprite::NextPage, kPageArt + 1, kNextRect, "NEXT PAGE"));
    return sprites;
}

SparsePakWriter syntheticCatalogueShapes()
{
    using namespace catalogueparts;
    SparsePakWriter entries;
    const std::map<uint8_t, int> rows = itemRows();
    for (const CatalogueLine& line : catalogueLines()) {
        const ItemWords* words = wordsOf(line.addSprite);
        const std::string title = words ? words->title : "";
        const std::vector<std::string> lines =
            words && words->content ? std::vector<std::string>{title + "  " + dollars(line.unitPrice), words->content}
                                    : std::vector<std::string>{title, dollars(line.unitPrice)};
        entries.entry(kAddArt + (line.addSprite - 73), buttonArt(itemRect(rows.at(line.addSprite)), lines));
        entries.entry(kRemoveArt + (line.removeSprite - 89), buttonArt(removeRect(line), {"-"}));
    }
    entries.entry(kAddArt + (kInertSprite - 73), buttonArt(itemRect(rows.at(kInertSprite)), {"SOLD OUT"}));
    entries.entry(kPageArt, buttonArt(kPreviousRect, {"PREVIOUS PAGE"}));
    entries.entry(kPageArt + 1, buttonArt(kNextRect, {"NEXT PAGE"}));
    entries.entry(kCatalogueBackArt, buttonArt(kSyntheticCatalogueBackRect, {"BACK"}));
    entries.entry(kSyntheticCatalogueFormEntry, orderForm());
    entries.entry(CatalogueScene::kPageTurnEntry, pageTurn());
    for (const CatalogueLine& line : catalogueLines())
        if (!entries.has(static_cast<size_t>(line.digitsEntry)))
            entries.entry(static_cast<size_t>(line.digitsEntry), digits());
    return entries;
}

uint8_t syntheticCatalogueBackArt()
{
    return static_cast<uint8_t>(catalogueparts::kCatalogueBackArt);
}

} // namespace vftest
