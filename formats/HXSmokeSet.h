#pragma once
#include "data/IffChunk.h"
#include "data/ShapeSet.h"
#include "formats/ShapeStore.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The smoke set file (FORM SMOK): the sprite frames of each smoke type, one
// shape set per type in file order. The smoke textures turn every frame into
// a texture.
class HXSmokeSet {
public:
    HXSmokeSet() = default;
    HXSmokeSet(const HXSmokeSet&) = delete;
    HXSmokeSet& operator=(const HXSmokeSet&) = delete;

    void parse(const uint8_t* data, size_t size);
    void parseSmokForm(const IffChunk& chunk);
    void parseTypeForm(const IffChunk& chunk);
    void parsePuffForm(const IffChunk& chunk);
    void parseShapForm(const IffChunk& chunk);
    void parseShap(const IffChunk& chunk);

    std::vector<std::unique_ptr<ShapeSet>> shapeSets;  // one per SHAP chunk, in file order

private:
    ShapeStore store_;
};
