#include "persistence/style_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace persistence {
namespace {

// Every change of one field must separate two records, in both the equality and the ordering.
template <typename T>
void ExpectEveryChangeSeparates(const std::vector<std::function<void(T&)>>& changes) {
    const T base;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        T changed = base;
        changes[i](changed);
        EXPECT_FALSE(changed == base) << "change " << i;
        EXPECT_TRUE((changed < base) != (base < changed)) << "change " << i;
    }
}

TEST(StyleRecords, DefaultsMatchTheirConstructors) {
    const zopLine line;
    EXPECT_EQ(line.version, 1);
    EXPECT_EQ(line.color, 0xFF000000u);
    EXPECT_EQ(line.startCap, 2u);
    EXPECT_EQ(line.flag1, 1);
    EXPECT_EQ(zopLine(0xFF000000, 0, 0), line);
    EXPECT_EQ(zopLine(std::uint8_t{1}), line);
    EXPECT_EQ(zopLine(std::uint8_t{0}).flag1, 0);

    const zopFill fill;
    EXPECT_EQ(fill.secondValue, 0xFFFFFFFFu);
    EXPECT_EQ(fill.value10, 1.0f);
    EXPECT_EQ(fill.flagC, 1);

    const zopHatch hatch(1);
    EXPECT_EQ(hatch.flag, 1);
    EXPECT_EQ(hatch.entries[3].value, 0.005f);
    EXPECT_EQ(hatch.pattern.shape[2], 0.5f);
    EXPECT_EQ(hatch.pattern.parametersSet, 1u);

    const zopSnap snap;
    EXPECT_EQ(snap.settings[1], 0xFE);
    EXPECT_EQ(snap.value, 10u);
    EXPECT_FLOAT_EQ(snap.angle, static_cast<float>(M_PI / 4));

    const zopFont font(2.5f, 7, 1.5f);
    EXPECT_EQ(font.valueG, 2.5f);
    EXPECT_EQ(font.valueH, 7u);
    EXPECT_EQ(font.valueF, 1.5f);
    EXPECT_EQ(font.scaleX, 1.0f);

    const zopPartList part(3, 4);
    EXPECT_EQ(part.byteA, 3);
    EXPECT_EQ(part.byteB, 4);
    EXPECT_EQ(part.byteD, 1);
}

TEST(StyleRecords, EveryFieldTakesPartInTheComparison) {
    ExpectEveryChangeSeparates<zopLine>({
        [](zopLine& l) { l.version = 2; },
        [](zopLine& l) { l.color = 0xFF0000FF; },
        [](zopLine& l) { l.lineType = 7; },
        [](zopLine& l) { l.startCap = 0x14; },
        [](zopLine& l) { l.endCap = 0x11; },
        [](zopLine& l) { l.lineJoin = 1; },
        [](zopLine& l) { l.penAlignment = 1; },
        [](zopLine& l) { l.width = std::nextafter(0.0f, 1.0f); },
        [](zopLine& l) { l.flag1 = 0; },
        [](zopLine& l) { l.flag2 = 1; },
        [](zopLine& l) { l.flag3 = 1; },
        [](zopLine& l) { l.pattern.length = 0.005f; },
        [](zopLine& l) { l.pattern.height = 0.001f; },
        [](zopLine& l) { l.pattern.parametersSet = 1; },
        [](zopLine& l) { l.pattern.penColors[3] = 1; },
        [](zopLine& l) { l.pattern.penWidths[2] = 1; },
        [](zopLine& l) { l.pattern.shape[5] = 0.5f; },
        [](zopLine& l) { l.pattern.penEnabled[0] = 1; },
        [](zopLine& l) { l.pattern.singlePen = 1; },
    });
    ExpectEveryChangeSeparates<zopFill>({
        [](zopFill& f) { f.version = 2; },
        [](zopFill& f) { f.kind = 0x80000000u; },
        [](zopFill& f) { f.color = 1; },
        [](zopFill& f) { f.secondValue = 0; },
        [](zopFill& f) { f.value5 = 1; },
        [](zopFill& f) { f.value6 = -1; },
        [](zopFill& f) { f.value7 = 1; },
        [](zopFill& f) { f.value8 = 1; },
        [](zopFill& f) { f.value9 = 1; },
        [](zopFill& f) { f.value10 = 2; },
        [](zopFill& f) { f.value11 = 2; },
        [](zopFill& f) { f.value12 = 0; },
        [](zopFill& f) { f.flagA = 0; },
        [](zopFill& f) { f.flagB = 1; },
        [](zopFill& f) { f.name = "Brick"; },
        [](zopFill& f) { f.extra1 = 1; },
        [](zopFill& f) { f.extra2 = 1; },
        [](zopFill& f) { f.flagC = 0; },
    });
    ExpectEveryChangeSeparates<zopHatch>({
        [](zopHatch& h) { h.entries[2].enabled = 0; },
        [](zopHatch& h) { h.entries[1].value = 0.01f; },
        [](zopHatch& h) { h.flag = 1; },
        [](zopHatch& h) { h.line.width = 0.5f; },
        [](zopHatch& h) { h.value = 1; },
        [](zopHatch& h) { h.pattern.switch2 = 0; },
        [](zopHatch& h) { h.pattern.shape[0] = 0; },
        [](zopHatch& h) { h.pattern.parametersSet = 0; },
    });
    ExpectEveryChangeSeparates<zopPoly>({
        [](zopPoly& p) { p.lineNFill.line.flag2 = 1; },
        [](zopPoly& p) { p.lineNFill.fill.name = "x"; },
        [](zopPoly& p) { p.lineNFill.hatch.flag = 1; },
        [](zopPoly& p) { p.version = 2; },
    });
    ExpectEveryChangeSeparates<zopSnap>({
        [](zopSnap& s) { s.settings[1] = 0; },
        [](zopSnap& s) { s.value = 11; },
        [](zopSnap& s) { s.switches[3] = 1; },
        [](zopSnap& s) { s.angle = 0; },
    });
    ExpectEveryChangeSeparates<zopFont>({
        [](zopFont& f) { f.logFont.weight = 700; },
        [](zopFont& f) { f.logFont.italic = 1; },
        [](zopFont& f) { f.logFont.SetFaceName("Arial"); },
        [](zopFont& f) { f.flagE = 0; },
        [](zopFont& f) { f.scaleY = 2; },
        [](zopFont& f) { f.valueH = 1; },
        [](zopFont& f) { f.flagI = 1; },
    });
    ExpectEveryChangeSeparates<zopPartList>({
        [](zopPartList& p) { p.byteC = 1; },
        [](zopPartList& p) { p.byteD = 0; },
        [](zopPartList& p) { p.texts[5] = "oak"; },
        [](zopPartList& p) { p.byteE = 1; },
        [](zopPartList& p) { p.amount = 2.5; },
        [](zopPartList& p) { p.text8 = "m"; },
        [](zopPartList& p) { p.byteF = 1; },
    });
}

TEST(StyleRecords, FillsOrderByNameFirst) {
    zopFill a;
    a.name = "A";
    a.kind = 9;
    zopFill b;
    b.name = "B";
    EXPECT_LT(a, b);
}

TEST(StyleRecords, NaNIsUnequalButKeysAMapConsistently) {
    zopLine nan;
    nan.width = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(nan == nan);
    EXPECT_FALSE(nan < nan);
    EXPECT_LT(zopLine{}, nan);

    std::map<zopLine, int> ids;
    ids.emplace(zopLine{}, 0);
    ids.emplace(nan, 1);
    zopLine zero;
    zero.width = -0.0f;
    EXPECT_EQ(ids.at(zero), 0);
    EXPECT_EQ(ids.size(), 2u);
}

TEST(StyleRecords, FaceNamesAreCutToFitTheirTerminator) {
    LogFont font;
    font.SetFaceName(std::string(40, 'x'));
    EXPECT_EQ(font.FaceName(), std::string(31, 'x'));
    font.SetFaceName(std::string(30, 'x') + "\xC3\xA9");  // é would end at byte 32
    EXPECT_EQ(font.FaceName(), std::string(30, 'x'));
    font.SetFaceName("Sans");
    EXPECT_EQ(font.FaceName(), "Sans");
    EXPECT_EQ(font.faceName[5], '\0');
}

}  // namespace
}  // namespace persistence
