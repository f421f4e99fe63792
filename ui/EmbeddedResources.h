#pragma once

#include "ui/GraphicsResource.h"

/*  The two resource tables compiled into the plug-in: the product's (its pictures and its
    graph presets) and the framework's (the preset browser's and dialogs' pictures, the
    typefaces), each with its sprite layout table. The framework's pictures are registered
    under frameworkPrefix. */
namespace EmbeddedResources
{
inline constexpr const char* frameworkPrefix = "orvocoreCommonBinaryData/";

GraphicsResource::ResourceTable productTable();
const GraphicsResource::SpriteLayout* productLayouts();

GraphicsResource::ResourceTable frameworkTable();
const GraphicsResource::SpriteLayout* frameworkLayouts();
} // namespace EmbeddedResources
