function q = sh_quote (text)
  % SH_QUOTE  Quote a text as one word for a POSIX shell.
  %   q = sh_quote (text) encloses text in single quotes, each quote inside
  %   closed, escaped and reopened, so the shell runs nothing in it.
  q = ['''', strrep(text, '''', '''\'''''), ''''];
end
