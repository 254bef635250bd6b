#pragma once
// One install function per area of the protocol; each lives in its own ops_*.cpp.

namespace devgw {

class DevGateway;

void installCoreModule(DevGateway& gateway);     // ops_core.cpp
void installAuthModule(DevGateway& gateway);     // ops_auth.cpp: accounts, tokens, profiles
void installAccountModule(DevGateway& gateway);  // ops_account.cpp: account settings, avatars
void installUiStateModule(DevGateway& gateway);  // ops_uistate.cpp: per-profile player state
void installCatalogModule(DevGateway& gateway);  // ops_catalog.cpp: catalogue, trending, favourites
void installPersonModule(DevGateway& gateway);   // ops_person.cpp: person pages
void installPlaybackModule(DevGateway& gateway);  // ops_playback.cpp: progress, watched, continue
void installHistoryModule(DevGateway& gateway);   // ops_history.cpp: the watch history
void installImportModule(DevGateway& gateway);    // ops_import.cpp: M3U import jobs
void installPopularModule(DevGateway& gateway);   // ops_popular.cpp: the popular shelves
void installTraktModule(DevGateway& gateway);     // ops_trakt.cpp: Trakt link, import, review
void installUpdateModule(DevGateway& gateway);    // ops_update.cpp: update manifest, installer

}  // namespace devgw
