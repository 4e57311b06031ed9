-- Run by nvim_lsp_test.sh in a headless Neovim on a scratch copy of the
-- example board ($BOARD), with the server $ZENT --lsp: opens MENUS.ZNT,
-- attaches the server, types an error and waits for its diagnostic, takes it
-- back and waits for the diagnostic to go. Every wrong or missing answer is a failure;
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
  if diagnostic.code ~= nil and diagnostic.code ~= 'no-keyword' then
    fail('the diagnostic has the code ' .. tostring(diagnostic.code) .. ', not no-keyword')
  end
end
vim.api.nvim_buf_set_lines(menus, top, top + 1, false, {})
if not vim.wait(10000, function() return #zent_errors(menus) == 0 end, 20) then
  fail('the diagnostic stays after the line is taken back')
end

vim.lsp.stop_client(client)
finish()
