/*
 * Wraps the two generated binary-data namespaces, product and framework, behind functions that
 * return a resource table or a sprite layout pointer.
 */
#include "ui/EmbeddedResources.h"

#include "LumenoBinaryData.h"
#include "orvocoreCommonBinaryData.h"

namespace EmbeddedResources
{
GraphicsResource::ResourceTable productTable()
{
    // The braces fill the table by position: count, resource names, original file names, then the
    // lookup function that turns a name into bytes.
    return { LumenoBinaryData::namedResourceListSize, LumenoBinaryData::namedResourceList,
             LumenoBinaryData::originalFilenames, LumenoBinaryData::getNamedResource };
}

const GraphicsResource::SpriteLayout* productLayouts()
{
    return LumenoBinaryData::spriteLayouts;
}

GraphicsResource::ResourceTable frameworkTable()
{
    return { orvocoreCommonBinaryData::namedResourceListSize, orvocoreCommonBinaryData::namedResourceList,
             orvocoreCommonBinaryData::originalFilenames, orvocoreCommonBinaryData::getNamedResource };
}

const GraphicsResource::SpriteLayout* frameworkLayouts()
{
    return orvocoreCommonBinaryData::spriteLayouts;
}
} // namespace EmbeddedResources
