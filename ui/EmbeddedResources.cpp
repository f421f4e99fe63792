#include "ui/EmbeddedResources.h"

#include "LumenoBinaryData.h"

namespace EmbeddedResources
{
GraphicsResource::ResourceTable productTable()
{
    return { LumenoBinaryData::namedResourceListSize, LumenoBinaryData::namedResourceList,
             LumenoBinaryData::originalFilenames, LumenoBinaryData::getNamedResource };
}

const GraphicsResource::SpriteLayout* productLayouts()
{
    return nullptr;
}

GraphicsResource::ResourceTable frameworkTable()
{
    return {};
}

const GraphicsResource::SpriteLayout* frameworkLayouts()
{
    return nullptr;
}
} // namespace EmbeddedResources
