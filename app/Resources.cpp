/*
 * Gathers the dialogs, images and version table into the single object that the instance handle
 * points to.
 */
#include "Resources.h"

#include "AboutTemplate.h"
#include "Artwork.h"
#include "MainTemplate.h"
#include "VersionTable.h"

namespace {

const platform::DialogTemplate* const kDialogs[] = {&kMainTemplate, &kAboutTemplate};
const platform::ImageResource kImages[] = {kProgramIcon, kAboutLogo};

} // namespace

// Both counts are written by hand and must follow the arrays above.
const platform::Resources kProgramResources = {
    kDialogs, 2, kImages, 2, &kVersionTable,
};
