#pragma once

#include <QString>

// What an image browser asks of each item it shows: where to make the thumbnail from,
// an identity for its thumbnail cache, and the title under the thumbnail.
class LMImageBrowserItem
{
public:
    virtual ~LMImageBrowserItem() = default;
    // The path of the file the thumbnail is made from.
    virtual QString imageRepresentation() const = 0;
    virtual QString imageUID() = 0;
    virtual QString imageTitle() const = 0;
};
