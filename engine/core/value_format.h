// Reflected field values as the text the scenario runner prints: floats in their shortest exact
// form ("-0" as "0"), vectors and colours in parentheses, references by object path or "none".
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"

namespace mower {

class Component;

std::string FormatField(const FieldDesc& field, Component* owner);
std::string FormatValue(FieldKind kind, TypeGetter refType, const void* address,
                        const std::vector<std::string>* enumNames = nullptr);
std::string FormatFloat(double value);

}  // namespace mower
