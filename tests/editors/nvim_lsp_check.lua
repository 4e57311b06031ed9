-- Run by nvim_lsp_test.sh in a headless Neovim on a scratch copy of the
-- example board ($BOARD), with the server $ZENT --lsp: opens MENUS.ZNT,
-- attaches the server, types an error and waits for its diagnostic, takes it
-- back and waits for the diagnostic to go, then jumps to a macro's
-- definition and to a menu's. Every wrong or missing answer is a failure;
-- the failures go to $LSP_FAILURES and the run ends with :cquit.
local board = os.getenv('BOARD')
local failures = {}
local function fail(text) table.insert(failures, text) end

local function finish()
  if #failures > 0 then
    local file = io.open(os.getenv('LSP_FAILURES'), 'w')
    file:write(table.concat(failures, '\n') .. '\n')
    file:close()
    vim.cmd('cquit')
  end
  vim.cmd('qall!')
end

-- The line (from 1) of `file` that holds `text`, read here from the file.
local function line_of(file, text)
  local number = 0
  for line in io.lines(file) do
    number = number + 1
    if line:find(text, 1, true) then return number end
  end
  return nil
end

vim.cmd('edit ' .. vim.fn.fnameescape(board .. '/MENUS.ZNT'))
local menus = vim.api.nvim_get_current_buf()
local client = vim.lsp.start_client({
  name = 'zent',
  cmd = { os.getenv('ZENT'), '--lsp' },
  root_dir = board,
})
if not client or not vim.lsp.buf_attach_client(menus, client) then
  fail('the server could not be started and attached')
  finish()
end

local function zent_errors(buffer)
  local found = {}
  for _, diagnostic in ipairs(vim.diagnostic.get(buffer)) do
    if diagnostic.source == 'zent' and diagnostic.severity == vim.diagnostic.severity.ERROR then
      table.insert(found, diagnostic)
    end
  end
  return found
end

-- An error typed after the MENU: line of TOP.
local top = line_of(board .. '/MENUS.ZNT', 'MENU:TOP')
vim.api.nvim_buf_set_lines(menus, top, top, false, { 'THIS IS NO KEYWORD' })
if not vim.wait(10000, function() return #zent_errors(menus) > 0 end, 20) then
  fail('no diagnostic for the line typed without a keyword')
else
  local diagnostic = zent_errors(menus)[1]
  -- The typed line is line top + 1, 0-based top.
  if diagnostic.lnum ~= top then
    fail(string.format('the diagnostic is on line %d, not %d', diagnostic.lnum + 1, top + 1))
  end
  if diagnostic.code ~= 'no-keyword' then
    fail('the diagnostic has the code ' .. tostring(diagnostic.code) .. ', not no-keyword')
  end
end
vim.api.nvim_buf_set_lines(menus, top, top + 1, false, {})
if not vim.wait(10000, function() return #zent_errors(menus) == 0 end, 20) then
  fail('the diagnostic stays after the line is taken back')
end

-- Puts the cursor on `word` in the line that holds `text`, asks for the
-- definition and waits for the jump to `file`, line `line`.
local function jump(text, word, file, line, what)
  vim.cmd('buffer ' .. menus)
  local number = line_of(board .. '/MENUS.ZNT', text)
  local column = vim.api.nvim_buf_get_lines(menus, number - 1, number, false)[1]:find(word, 1, true)
  vim.api.nvim_win_set_cursor(0, { number, column - 1 })
  vim.lsp.buf.definition()
  local arrived = vim.wait(10000, function()
    return vim.api.nvim_buf_get_name(0) == board .. '/' .. file and
        vim.api.nvim_win_get_cursor(0)[1] == line
  end, 20)
  if not arrived then
    fail(string.format('definition of %s: at %s line %d, not %s line %d', what,
      vim.api.nvim_buf_get_name(0), vim.api.nvim_win_get_cursor(0)[1], file, line))
  end
end

jump('@GOTO:(M,', 'GOTO', 'MACROS.ZNT', line_of(board .. '/MACROS.ZNT', 'MACRO:GOTO'),
  'the macro GOTO')
jump('@GOTO:(M,', 'MESSAGES', 'MENUS.ZNT', line_of(board .. '/MENUS.ZNT', 'MENU:MESSAGES'),
  'the menu MESSAGES')

vim.lsp.stop_client(client)
finish()
