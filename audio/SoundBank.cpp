/*
 * Builds the index of recorded clips once. load reads SPEECH.PAK, turning each outer entry into a
 * VoiceSet numbered by its entry index whose inner archive's entries become clips keyed by inner
 * index, then reads DSOUNDFX.PAK, appending every inner archive's entries to the flat effects list
 * in outer-then-inner order. Clips only point into archive bytes, so each parsed archive's
 * keepEntries handle is stored in keptEntries to keep those bytes alive. Sets and clips are owned
 * through unique_ptr vectors, while the public maps and list hold raw pointers to them.
 */
#include "audio/SoundBank.h"

#include "data/ServiceHolder.h"
#include "data/AssetManager.h"
#include "data/PakArchive.h"

#include <string>

SoundBank* SoundBank::instance()
{
    return ServiceHolder<SoundBank>::get();
}

void SoundBank::destroyInstance()
{
    ServiceHolder<SoundBank>::destroy();
}

SoundBank::SoundBank()
    : assets(AssetManager::instance())
{
}

SoundBank::~SoundBank() = default;

void SoundBank::load()
{
    if (loaded) return;
    // Marked before any work, so a load that finds missing or bad archives is not retried by later
    // calls.
    loaded = true;

    if (const TreEntry* speech = assets->getEntryByName(assets->intelFolder + "SPEECH.PAK")) {
        PakArchive archive;
        archive.parse("SPEECH.PAK", speech->data, speech->size);
        // Kept even when the archive turns out invalid; the nested archives' entries are kept the
        // same way.
        keptEntries.push_back(archive.keepEntries());
        if (archive.isValid()) {
            for (size_t i = 0; i < archive.getNumEntries(); ++i) {
                auto set = std::make_unique<VoiceSet>();
                set->setNumber = static_cast<uint8_t>(i);
                if (const PakEntry* entry = archive.getEntry(i)) {
                    PakArchive voices;
                    voices.parse(("voice" + std::to_string(i)).c_str(), entry->data, entry->size);
                    keptEntries.push_back(voices.keepEntries());
                    for (size_t j = 0; j < voices.getNumEntries(); ++j) {
                        const PakEntry* clipEntry = voices.getEntry(j);
                        if (!clipEntry) continue;
                        auto clip = std::make_unique<SoundClip>(
                            SoundClip{clipEntry->data, clipEntry->size, static_cast<uint8_t>(j)});
                        set->clips[static_cast<uint8_t>(j)] = clip.get();
                        ownedClips.push_back(std::move(clip));
                    }
                }
                // A set is registered even when its outer entry is missing, leaving it with no
                // clips.
                voiceSets[static_cast<uint8_t>(i)] = set.get();
                ownedSets.push_back(std::move(set));
            }
        }
    }

    // A missing SPEECH.PAK does not stop the effects from loading.
    const TreEntry* sounds = assets->getEntryByName(assets->soundFolder + "DSOUNDFX.PAK");
    if (!sounds) return;
    PakArchive archive;
    archive.parse("DSOUNDFX.PAK", sounds->data, sounds->size);
    keptEntries.push_back(archive.keepEntries());
    if (!archive.isValid() || archive.getNumEntries() == 0) return;
    for (size_t i = 0; i < archive.getNumEntries(); ++i) {
        const PakEntry* entry = archive.getEntry(i);
        if (!entry) continue;
        PakArchive inner;
        inner.parse(("soundfx" + std::to_string(i)).c_str(), entry->data, entry->size);
        keptEntries.push_back(inner.keepEntries());
        if (!inner.isValid() || inner.getNumEntries() == 0) continue;
        for (size_t j = 0; j < inner.getNumEntries(); ++j) {
            const PakEntry* clipEntry = inner.getEntry(j);
            if (!clipEntry) continue;
            auto clip = std::make_unique<SoundClip>(
                SoundClip{clipEntry->data, clipEntry->size, static_cast<uint8_t>(j)});
            effects.push_back(clip.get());
            ownedClips.push_back(std::move(clip));
        }
    }
}
