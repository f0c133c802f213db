#pragma once
#include "data/IffChunk.h"
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AssetManager;
class HXEntity;

// One object the viewer can show: the object read from its file, the distance
// the camera keeps from it, and the names it is known by.
struct ObjViewEntry {
    ObjViewEntry();
    ObjViewEntry(ObjViewEntry&&) noexcept;
    ObjViewEntry& operator=(ObjViewEntry&&) noexcept;
    ~ObjViewEntry();

    float distance = 0.0f;
    std::unique_ptr<HXEntity> entity;
    std::string fileName;  // the object's name, upper-cased
    std::string label;
};

// The object viewer's list (OBJVIEW.IFF: FORM VIEW holding a chunk OBJS of
// 33-byte records): per record the object's file name, a label and the
// viewing distance. Each object is looked up in the objects folder of the
// asset manager and read; a record whose object is missing is reported and
// left out, the others keep their order.
class HXObjViewer {
public:
    static constexpr size_t kRecordSize = 33;
    static constexpr size_t kNameSize = 9;
    static constexpr size_t kLabelSize = 20;

    HXObjViewer();
    ~HXObjViewer();
    HXObjViewer(const HXObjViewer&) = delete;
    HXObjViewer& operator=(const HXObjViewer&) = delete;

    // Reads a whole OBJVIEW.IFF held in memory, adding to the list.
    void parse(const uint8_t* data, size_t size);

    // The stored distance: the upper 24 bits whole, the low byte in 255ths.
    static float decodeDistance(uint32_t raw);

    std::vector<ObjViewEntry> entries;
    AssetManager* assets = nullptr;

private:
    void parseView(const IffChunk& chunk);
    void parseObjs(const IffChunk& chunk);
    void readRecord(const uint8_t* record);
};
