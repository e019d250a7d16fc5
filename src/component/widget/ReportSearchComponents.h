#pragma once
// The report search panel and the report data export.
void registerReportSearchComponents();
