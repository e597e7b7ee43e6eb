% READ_EXPECTED  The variables listed in a file of expected values.
%   V = READ_EXPECTED(FILE) reads lines "name rows columns bits bits ...",
%   each element's IEEE bits as 16 hexadecimal digits, column-major, and
%   returns a struct array with fields name, rows, cols and words: the
%   elements as 32-bit words in memory order (low word first), the form
%   typecast(x(:)', 'uint32') gives on a little-endian machine.
function v = read_expected(file)
  text = fileread(file);
  lines = strsplit(strtrim(text), "\n");
  v = struct('name', {}, 'rows', {}, 'cols', {}, 'words', {});
  for k = 1:numel(lines)
    fields = strsplit(strtrim(lines{k}), ' ');
    hex = fields(4:end);
    words = zeros(1, 2 * numel(hex), 'uint32');
    for e = 1:numel(hex)
      words(2 * e - 1) = uint32(hex2dec(hex{e}(9:16)));  % low word
      words(2 * e) = uint32(hex2dec(hex{e}(1:8)));       % high word
    end
    v(end + 1) = struct('name', fields{1}, 'rows', str2double(fields{2}), ...
                        'cols', str2double(fields{3}), 'words', words);
  end
end
