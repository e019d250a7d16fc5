#pragma once
// The administration and business family: foot buttons, sign-in and dialog inputs, selectors of back-office pages.
void registerAdminComponents();
