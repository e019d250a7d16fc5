#pragma once
// The report search panel.
void registerReportSearchComponents();
