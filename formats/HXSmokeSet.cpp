#include "formats/HXSmokeSet.h"

#include "formats/LayoutChunks.h"

void HXSmokeSet::parse(const uint8_t* data, size_t size)
{
    walkForm(data, size, {{"SMOK", [this](const uint8_t* d, size_t n) { parseSmokForm(d, n); }}});
}

void HXSmokeSet::parseSmokForm(const uint8_t* data, size_t size)
{
    walkForm(data, size,
         {
             {"INFO", ignoreChunk},
             {"TYPE", [this](const uint8_t* d, size_t n) { parseTypeForm(d, n); }},
         });
}

// The same tags stand at two levels (SMOK is the file and a puff, SHAP a form
// and its chunk): each level has its own handlers.
void HXSmokeSet::parseTypeForm(const uint8_t* data, size_t size)
{
    walkForm(data, size,
         {
             {"SMOK", [this](const uint8_t* d, size_t n) { parsePuffForm(d, n); }},
             {"SHAP", [this](const uint8_t* d, size_t n) { parseShapForm(d, n); }},
         });
}

void HXSmokeSet::parsePuffForm(const uint8_t* data, size_t size)
{
    walkForm(data, size, {{"INFO", ignoreChunk}, {"ANIM", ignoreChunk}});
}

void HXSmokeSet::parseShapForm(const uint8_t* data, size_t size)
{
    walkForm(data, size, {{"SHAP", [this](const uint8_t* d, size_t n) { parseShap(d, n); }}});
}

void HXSmokeSet::parseShap(const uint8_t* data, size_t size)
{
    auto set = std::make_unique<ShapeSet>();
    store_.fillSet(*set, "SHAPE", data, size);
    shapeSets.push_back(std::move(set));
}
