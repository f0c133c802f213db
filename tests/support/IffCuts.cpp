/*
 * Builds truncated variants of an IFF file for testing readers. The file is parsed into a tree of
 * Nodes; every plain chunk in turn is shortened to each smaller length and the whole tree is
 * written out again, so every enclosing FORM size is rewritten to agree with the cut. prefixes
 * instead cuts the raw bytes with no regard for structure.
 */
#include "support/IffCuts.h"

#include "support/IffWriter.h"

#include <string>

namespace vftest {

namespace {

struct Node {
    std::string tag;  // the chunk tag, or the type of a FORM
    bool form = false;
    std::vector<uint8_t> data;  // a chunk's bytes
    std::vector<Node> children; // a FORM's contents
};

uint32_t sizeAt(const std::vector<uint8_t>& bytes, size_t at)
{
    // Sizes are big-endian 32-bit values.
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

std::vector<Node> parseNodes(const std::vector<uint8_t>& bytes, size_t begin, size_t end)
{
    std::vector<Node> nodes;
    size_t at = begin;
    // Parsing stops at trailing bytes too few for a header, and at a chunk whose size runs past
    // the end, dropping that chunk and everything after it.
    while (at + 8 <= end) {
        const std::string tag(bytes.begin() + at, bytes.begin() + at + 4);
        const size_t size = sizeAt(bytes, at + 4);
        const size_t body = at + 8;
        if (body + size > end) break;
        Node node;
        // A FORM too small to hold its type is kept as a plain chunk tagged FORM.
        if (tag == "FORM" && size >= 4) {
            node.form = true;
            node.tag.assign(bytes.begin() + body, bytes.begin() + body + 4);
            node.children = parseNodes(bytes, body + 4, body + size);
        } else {
            node.tag = tag;
            node.data.assign(bytes.begin() + body, bytes.begin() + body + size);
        }
        nodes.push_back(std::move(node));
        // An odd size is followed by one pad byte: a 5-byte body puts the next header at body + 6.
        at = body + size + (size & 1);
    }
    return nodes;
}

std::vector<uint8_t> write(const std::vector<Node>& nodes)
{
    IffWriter w;
    for (const Node& node : nodes) {
        if (node.form) {
            // IffWriter computes each FORM's size from the children as written now.
            w.form(node.tag, write(node.children));
        } else {
            w.chunk(node.tag, node.data);
        }
    }
    return w.take();
}

// Calls cut(leaf) for every plain chunk, depth first.
template <class Visit>
void forEachLeaf(std::vector<Node>& nodes, Visit&& visit)
{
    for (Node& node : nodes) {
        if (node.form) {
            forEachLeaf(node.children, visit);
        } else {
            visit(node);
        }
    }
}

} // namespace

std::vector<std::vector<uint8_t>> chunkCuts(const std::vector<uint8_t>& file)
{
    std::vector<Node> tree = parseNodes(file, 0, file.size());
    std::vector<std::vector<uint8_t>> cuts;
    forEachLeaf(tree, [&](Node& leaf) {
        // The original bytes are kept so that each cut shortens just this one chunk and the tree
        // is restored before the next leaf.
        const std::vector<uint8_t> whole = leaf.data;
        // Lengths run from 0 to one less than the full size: a 3-byte chunk gives 3 files, and an
        // empty chunk gives none.
        for (size_t length = 0; length < whole.size(); ++length) {
            leaf.data.assign(whole.begin(), whole.begin() + length);
            cuts.push_back(write(tree));
        }
        leaf.data = whole;
    });
    return cuts;
}

std::vector<std::vector<uint8_t>> prefixes(const std::vector<uint8_t>& file)
{
    std::vector<std::vector<uint8_t>> cuts;
    // Every proper prefix, the empty one included: a 10-byte file gives 10 cuts.
    for (size_t length = 0; length < file.size(); ++length) cuts.emplace_back(file.begin(), file.begin() + length);
    return cuts;
}

} // namespace vftest
