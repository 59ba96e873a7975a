#pragma once
// A text of a list entry: UTF-8, null when the element is absent. Its serializers (soap_in_ ...)
// are ours: the plain form, text with no reference, markup or control character, is copied
// straight out of the context's buffer; everything else goes through the runtime's own reader.

typedef char* ListText;
