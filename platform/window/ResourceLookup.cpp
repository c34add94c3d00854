/*
 * Finds dialog templates and images by id through linear searches of the tables an Instance points
 * to. A missing instance, table or id gives an empty result rather than an error.
 */
#include "ResourceLookup.h"

namespace platform {

const DialogTemplate* FindDialogTemplate(Instance instance, int id)
{
    if (instance == nullptr || instance->dialogs == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < instance->dialogCount; ++i) {
        const DialogTemplate* dialog = instance->dialogs[i];
        if (dialog != nullptr && dialog->id == id) {
            return dialog;
        }
    }
    return nullptr;
}

QPixmap LoadImageResource(Instance instance, int id)
{
    QPixmap pixmap;
    if (instance == nullptr || instance->images == nullptr) {
        return pixmap;
    }
    for (int i = 0; i < instance->imageCount; ++i) {
        const ImageResource& image = instance->images[i];
        // An entry without data is passed over even if its id matches, so a later one with the
        // same id can still be used. The first entry with data ends the search, even when decoding
        // fails and the pixmap stays null.
        if (image.id == id && image.bytes != nullptr && image.size > 0) {
            pixmap.loadFromData(image.bytes, static_cast<uint>(image.size));
            break;
        }
    }
    return pixmap;
}

} // namespace platform
