// Image browsing: the folder's sorted image list, start-up from the command
// line (CommandLine.h, with the listing it leaves beside the window in
// StartListing.h), and the Open, Next and Back commands. Everything the
// commands need of the platform comes through BrowsePlatform, so tests
// drive them with fakes; the program's own is SystemPlatform.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browse/BrowsePlatform.h"
#include "browse/CommandLine.h"
#include "browse/FolderSearch.h"
#include "browse/ImageNames.h"

// Position of the shown image in ImageNames. Wider than 16 bits so that a
// folder of more than 65 535 images cannot wrap it; NotListed stands for the
// failed lookup.
using ImageIndex = std::uint32_t;
inline constexpr ImageIndex NotListed = 0xFFFFFFFFu;

extern std::unique_ptr<ImageNameList> ImageNames;
extern ImageIndex CurrentIndex;
extern std::string CurrentName;

// Adds the current directory's names that match the pattern to ImageNames.
void FillImageNames(ListingPlatform& listing, const std::string& pattern);

// The main window's first show: lists the folder and opens the first image.
// params are SplitCommandLine's result. The image's folder is listed beside
// the window (ListingPlatform::RunBeside) while its image is shown; the
// commands below wait for that listing before they go on (and one that
// reads the names without it raises std::logic_error).
void FormShow(BrowsePlatform& platform, const std::vector<std::string>& params);
// Waits for the listing that start-up left running, if any, and puts it in
// place: ImageNames and CurrentIndex are then those of the image's folder.
void FinishStartListing();
// Stops that listing, if any, at its next batch and waits for it; nothing is
// put in place. A platform that may have started it calls this before it goes.
void EndStartListing();
// Closes the archive whose member is shown, if any (see below). A platform
// that may have shown one calls this before it goes, so that no file stays
// open once its window has gone.
void CloseShownArchive();
void BitBtn2Click(BrowsePlatform& platform);  // Open
void BitBtn1Click(BrowsePlatform& platform);  // Next
void BitBtn3Click(BrowsePlatform& platform);  // Back
// An archive (archive/Archive.h) takes its place in the list by its name,
// as an image does: Open, a drop, the command line and a step onto it show
// its first image member, a step back onto it its last, and Next and Back
// step through its image members in their name order (a zip's members
// whose names are images', a gzip's one) before they go on to the
// folder's other names. The archive is kept while its members are shown,
// its directory read once, its file opened for each read (PathSource), so
// that no file is held open between commands. A member is read into memory as far
// as its listing needs (archive::MemberSource), and the surface is told it
// (ViewerSurface::ShowingMember). Its faults, and its image's, raise
// EInOutError naming the archive and the member; the position stays on
// it, so that Next goes on past it.

// A file dropped on the window opens as if it had been chosen in the
// open-file dialog (path is its full path). A dropped folder opens its first
// image in name order (the first listed name that is no folder); one without
// images changes nothing but raises EInOutError (file not found). Anything
// else (a name that is no listed name, IsListedName: none of an image's
// extensions, whatever its case) changes nothing and gives NotAnImageNotice.
void OpenDroppedFile(BrowsePlatform& platform, const std::string& path);
// F5: the current folder is listed again, as Open lists it, and the image on
// screen looked up in it again; nothing is read and nothing on screen
// changes. When that image is no longer listed (deleted, renamed), the
// position stands where its name would be: Next goes on to the name after
// it, Back to the one before. A folder that cannot be listed raises
// EInOutError and changes nothing.
void RefreshImageNames(BrowsePlatform& platform);

// The find line's search (browse/FolderSearch.h), from the image on screen
// in Next's order: forward from the image after it (its archive's next
// member first), backward from the one before it. `imageShown` false (an
// empty window) searches the whole folder from its first or last name.
// Nothing when no image lies that way. The request holds the folder's full
// path and a copy of its names, so that the search goes on whatever the
// window does meanwhile.
std::optional<FolderSearch::Request> SearchFromShown(BrowsePlatform& platform, SearchDirection direction,
                                                     bool imageShown);
// Shows an image a search found: the name of `folder` (which becomes the
// current folder again, listed afresh, where another one is current now),
// an archive's member by its place in Next's order (NoMember: an image).
// Next and Back then go on from it.
void ShowFoundImage(BrowsePlatform& platform, const std::string& folder, const std::string& name,
                    std::size_t member);

// The trailing space belongs to the notice as users know it from every
// earlier version: kept on purpose, as is its ".d64", which stands for any
// image of the folder.
inline constexpr const char* LastImageNotice = "This is last .d64 file! ";
inline constexpr const char* FirstImageNotice = "This is first .d64 file!";
// It names every kind that opens (see FormatOfName in image/Formats.h).
inline constexpr const char* NotAnImageNotice =
    "Only a disk image (.d64, .d71, .d81, .d80, .d82, .g64), a tape (.t64), a C64 file (.prg, .p00), "
    "an archive of them (.zip, .gz, .d6z, .d7z, .d8z) or a folder can be opened here.";
