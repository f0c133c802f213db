#include "game/Startup.h"

#include "audio/HXMixer.h"
#include "audio/SoundBank.h"
#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "data/Config.h"
#include "engine/GameEngine.h"
#include "display/HXScreen.h"
#include "input/InputDevices.h"
#include "platform/Clock.h"
#include "game/EssentialFiles.h"
#include "game/GameHooks.h"
#include "game/Services.h"
#include "formats/ConvAssetManager.h"
#include "frontend/TKAnimationPlayer.h"
#include "frontend/TKMainMenu.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

void loadGameData(Loader* loader)
{
    Startup::loadSharedData(loader);
    loader->setProgress(100);
}

void Startup::loadSharedData(Loader* loader)
{
    loader->setProgress(0);

    AssetManager* assets = AssetManager::instance();
    // The disc image is one of two ways to bring the game's data: when it is
    // not there the archives in the data folder are the other, and its
    // absence is worth a word only when they are missing too. An image that
    // is there but unreadable is always reported.
    const char* const discImage = "./TK.DAT";
    std::error_code noImage;
    const bool imagePresent = std::filesystem::exists(discImage, noImage);
    if (imagePresent) assets->loadIso(discImage);
    assets->loadTreArchives({"BIGTRE.TRE", "LILTRE.TRE", "VOCLIST.TRE"});
    if (!imagePresent && assets->getArchives().empty()) assets->loadIso(discImage);
    loader->setProgress(50);

    assets->intelFolder = "..\\..\\DATA\\INTEL\\";
    assets->missionsFolder = "..\\..\\DATA\\MISSIONS\\";
    assets->objectsFolder = "..\\..\\DATA\\OBJECTS\\";
    assets->soundFolder = "..\\..\\DATA\\SOUND\\";
    assets->txmFolder = "..\\..\\DATA\\TXM\\";
    assets->gameflowFolder = "..\\..\\DATA\\GAMEFLOW\\";
    const std::string& gameflow = assets->gameflowFolder;
    assets->gameflowIffPath = gameflow + "GAMEFLOW.IFF";
    assets->optShapesPakPath = gameflow + "OPTSHPS.PAK";
    assets->optPalettesPakPath = gameflow + "OPTPALS.PAK";
    assets->optFontIffPath = gameflow + "OPTFONT.IFF";
    assets->navMapIffPath = "..\\..\\DATA\\COCKPITS\\NAVMAP.IFF";
    assets->convShapesPakPath = gameflow + "CONVSHPS.PAK";
    assets->optionsIffPath = gameflow + "OPTIONS.IFF";
    assets->convDataIffPath = gameflow + "CONVDATA.IFF";
    assets->convPalettesPakPath = gameflow + "CONVPALS.PAK";
    assets->txmPackPath = assets->txmFolder + "TXMPACK.PAK";
    assets->accPackPath = assets->txmFolder + "ACCPACK.PAK";
    assets->convPakPath = gameflow + "CONV.PAK";

    // Said once, in words a player understands, beside the readers' own
    // messages: a black or empty window then has its reason on the console
    // and on screen.
    for (const std::string& line : EssentialFiles::check(*assets)) {
        std::printf("%s\n", line.c_str());
        loader->addNotice(line);
    }
    std::fflush(stdout);

    HXMixer::instance()->init();
    loader->setProgress(60);

    FontManager::instance()->loadFonts();
    loader->setProgress(70);

    ConvAssetManager::instance()->init();
    loader->setProgress(90);

    SoundBank::instance()->load();
}

void Startup::loadSettings()
{
    Config::instance()->load(kSettingsFile);
}

void Startup::createServices(std::unique_ptr<HXScreen> screen)
{
    GameHooks::install();
    HXScreen::setCurrent(std::move(screen));
    GameEngine::setCurrent(std::make_unique<GameEngine>());
    Loader::instance();
    AssetManager::instance();
    // Every global service exists now and none of the function-local ones
    // (timer holder, mixer, input, event bus), so those, made from here on,
    // are destroyed at exit before the services.
    Services::shutdownAtExit();
    InputDevices::instance()->setScreen(HXScreen::current());
}

void Startup::playPowerOnEffect(HXScreen* screen)
{
    screen->setPowerOnDone(false);
    while (!screen->powerOnDone()) {
        screen->powerOnEffect();
        screen->present();
        SDL_PumpEvents();
    }
}

void Startup::loadData(const Loader::Job& job)
{
    AssetManager::instance()->setBaseFolder(kAssetFolder);
    Loader* loader = Loader::instance();
    loader->init();
    loader->start(job);
    HXScreen* screen = HXScreen::current();
    while (!loader->isDone()) {
        loader->drawLoadingScreen();
        screen->present();
        SDL_PumpEvents();
    }
    showNotices(*loader, *screen);
}

void Startup::showNotices(Loader& loader, HXScreen& screen)
{
    // The files the game could not use, for a few seconds or until a key or
    // a click; a request to quit ends the wait and is left for the engine.
    const uint64_t until = Clock::ticks() + kNoticeMilliseconds;
    while (Clock::ticks() < until && loader.drawNotices()) {
        screen.present();
        SDL_PumpEvents();
        SDL_Event event;
        if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) break;
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN) > 0) break;
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN) > 0) break;
        Clock::delay(16);
    }
    loader.endNotices();
}

void Startup::startGame()
{
    GameEngine* engine = GameEngine::current();
    engine->init();

    auto* menu = new TKMainMenu();
    menu->init();
    engine->addActivity(menu);

    auto* intro = new TKAnimationPlayer();
    intro->init();
    engine->addActivity(intro);
}

void Startup::run()
{
    GameEngine::current()->run();
}
