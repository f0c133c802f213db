#include "formats/HXSmokeSet.h"

#include "formats/LayoutChunks.h"

void HXSmokeSet::parse(const uint8_t* data, size_t size)
{
    const IffChunk chunk = IffChunk::whole(data, size);
    walkForm(chunk, {{"SMOK", [this](const IffChunk& c) { parseSmokForm(c); }}});
}

void HXSmokeSet::parseSmokForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"INFO", ignoreChunk},
             {"TYPE", [this](const IffChunk& c) { parseTypeForm(c); }},
         });
}

// The same tags stand at two levels (SMOK is the file and a puff, SHAP a form
// and its chunk): each level has its own handlers.
void HXSmokeSet::parseTypeForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"SMOK", [this](const IffChunk& c) { parsePuffForm(c); }},
             {"SHAP", [this](const IffChunk& c) { parseShapForm(c); }},
         });
}

void HXSmokeSet::parsePuffForm(const IffChunk& chunk)
{
    walkForm(chunk, {{"INFO", ignoreChunk}, {"ANIM", ignoreChunk}});
}

void HXSmokeSet::parseShapForm(const IffChunk& chunk)
{
    walkForm(chunk, {{"SHAP", [this](const IffChunk& c) { parseShap(c); }}});
}

void HXSmokeSet::parseShap(const IffChunk& chunk)
{
    auto set = std::make_unique<ShapeSet>();
    store_.fillSet(*set, "SHAPE", chunk);
    shapeSets.push_back(std::move(set));
}
