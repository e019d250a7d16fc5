#pragma once
// The form and input family beyond the text field: toggles, selects, rows and groups of forms.
void registerInputComponents();
