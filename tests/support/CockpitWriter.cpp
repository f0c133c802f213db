#include "support/CockpitWriter.h"

#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/ShapeChunkWriter.h"

namespace vftest::ckptfile {

using namespace shapechunk;

namespace {

void chunkIf(IffWriter& w, const std::string& tag, const Bytes& data)
{
    if (!data.empty()) w.chunk(tag, data);
}

void formIf(IffWriter& w, const std::string& type, const Bytes& body)
{
    if (!body.empty()) w.form(type, body);
}

} // namespace

Bytes artp(const std::vector<RleImage>& images, size_t trailing)
{
    Bytes bytes = headedPak(images);
    bytes.insert(bytes.end(), trailing, 0xAB);
    return bytes;
}

Bytes radarInfo(uint16_t extra1, uint16_t extra2, uint16_t x2, uint16_t y2, int16_t x, int16_t y)
{
    ByteWriter w;
    w.u16le(extra1).u16le(extra2).u16le(x2).u16le(y2).fill(12, 0x77).i16le(x).i16le(y);
    return w.take();
}

Bytes panelInfo(uint16_t x, uint16_t y)
{
    ByteWriter w;
    w.u16le(x).u16le(y);
    return w.take();
}

Bytes warningsInfo(uint16_t x2, uint16_t y2, uint16_t x, uint16_t y)
{
    ByteWriter w;
    w.fill(4, 0x55).u16le(x2).u16le(y2).u16le(x).u16le(y);
    return w.take();
}

Bytes radarForm(const Bytes& info, const Bytes& symb, const Bytes& zoom, const Bytes& norm)
{
    IffWriter shapes;
    chunkIf(shapes, "SYMB", symb);
    chunkIf(shapes, "ZOOM", zoom);
    chunkIf(shapes, "NORM", norm);
    IffWriter body;
    chunkIf(body, "INFO", info);
    formIf(body, "SHAP", shapes.data());
    return body.take();
}

Bytes panelForm(const Bytes& info, const Bytes& shap)
{
    IffWriter body;
    chunkIf(body, "INFO", info);
    chunkIf(body, "SHAP", shap);
    return body.take();
}

Bytes instBody(const Bytes& raws, const Bytes& alti, const Bytes& airs, const Bytes& mwrn)
{
    IffWriter body;
    formIf(body, "RAWS", raws);
    formIf(body, "ALTI", alti);
    formIf(body, "AIRS", airs);
    formIf(body, "MWRN", mwrn);
    return body.take();
}

Bytes mfdsBody(size_t shapesPerPage)
{
    IffWriter body;
    body.form("COMM", IffWriter().chunk("INFO", Bytes{1, 2, 3}));
    const char* pages[] = {"AARD", "AGRD", "GCAM", "WEAP", "DAMG"};
    for (size_t p = 0; p < 5; ++p) {
        std::vector<RleImage> images;
        for (size_t i = 0; i < shapesPerPage; ++i)
            images.push_back(picture(static_cast<int>(2 + p), static_cast<int>(1 + i), static_cast<uint8_t>(40 + p)));
        body.form(pages[p], IffWriter().chunk("INFO", Bytes{static_cast<uint8_t>(p)}).chunk("SHAP", pak(images)));
    }
    return body.take();
}

Bytes moniBody(const Bytes& info, const Bytes& spot, const Bytes& shap, const Bytes& damg, const Bytes& mfds,
               const Bytes& inst)
{
    IffWriter body;
    chunkIf(body, "INFO", info);
    chunkIf(body, "SPOT", spot);
    chunkIf(body, "SHAP", shap);
    chunkIf(body, "DAMG", damg);
    formIf(body, "MFDS", mfds);
    formIf(body, "INST", inst);
    return body.take();
}

Bytes cockpitFile(const Bytes& ckptBody)
{
    return IffWriter().form("CKPT", ckptBody).take();
}

Bytes fullCockpit(const std::string& objectName)
{
    std::vector<RleImage> views;
    for (int v = 0; v < 5; ++v) views.push_back(picture(10 + v, 6, static_cast<uint8_t>(20 + v)));
    const Bytes inst = instBody(
        radarForm(radarInfo(1, 2, 3, 4, 5, 6), pak({picture(1, 1, 60), picture(2, 2, 61)}),
                  lzHeaded(picture(9, 9, 62)), pak({picture(7, 7, 63)})),
        panelForm(panelInfo(100, 110), pak({picture(3, 3, 64)})), panelForm(panelInfo(120, 130), pak({picture(4, 3, 65)})),
        panelForm(warningsInfo(140, 150, 160, 170), pak({picture(2, 5, 66), picture(5, 2, 67)})));

    IffWriter body;
    body.chunk("INFO", Bytes{9, 8, 7})
        .chunk("ARTP", artp(views))
        .chunk("VTMP", encodeRleShape(picture(3, 2, 30)))
        .chunk("EJEC", headedPak({picture(8, 8, 31), picture(6, 6, 32), picture(4, 4, 33)}))
        .chunk("GUNF", pak({picture(5, 5, 34)}))
        .chunk("GHUD", pak({picture(6, 4, 35), picture(2, 2, 36)}));
    if (!objectName.empty())
        body.form("REAL", IffWriter().chunk("INFO", Bytes{4, 5}).chunk("OBJS", objectName));
    body.form("CHUD", IffWriter().chunk("FILE", "HUD.IFF"))
        .form("MONI", moniBody({1, 1}, {2, 2, 2}, headed(picture(12, 8, 50), 20),
                               encodeRleShape(picture(4, 4, 51)), mfdsBody(2), inst))
        .chunk("FADE", Bytes{0, 16, 32, 48});
    return cockpitFile(body.data());
}

} // namespace vftest::ckptfile
