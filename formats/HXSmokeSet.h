#pragma once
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
    void parseSmokForm(const uint8_t* data, size_t size);
    void parseTypeForm(const uint8_t* data, size_t size);
    void parsePuffForm(const uint8_t* data, size_t size);
    void parseShapForm(const uint8_t* data, size_t size);
    void parseShap(const uint8_t* data, size_t size);

    std::vector<std::unique_ptr<ShapeSet>> shapeSets;  // one per SHAP chunk, in file order

private:
    ShapeStore store_;
};
