#include "compiler/driver.h"

#include "common/host.h"
#include "common/menu_record.h"

namespace zent {

void ShowCompilerBanner() {
  Console& console = TheConsole();
  console.SetColor(kLightBlue);
  console.Write("ZENT ");
  console.Write("1.00");
  console.Write(" \xFE ");
  console.Write("QuickBBS Menu Ostrin Compiler");
  console.SetColor(kLightGreen);
  console.EndLine();
  console.WriteLine("Copyright (C) 1992 The ZENT Authors.  All rights reserved.");
  console.SetColor(kGreen);
  console.WriteLine("\"For external use only.\"");
  console.WriteLine();
}

void RunCompiler() {
  ShowCompilerBanner();
  BbsConfig config = ReadBbsConfig();
  (void)config;
  TheConsole().SetColor(kLightGrey);
}

}  // namespace zent
