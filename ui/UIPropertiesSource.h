#pragma once

/*  A marker interface shared by the processor and the sliders of the interface toolkit:
    something that user-interface properties can be read from. It has no operations. */
class UIPropertiesSource
{
public:
    virtual ~UIPropertiesSource() = default;
};
